// The entries behind the reader table of reader_entries.cpp.
#ifndef QOR_FUZZ_READER_ENTRIES_INTERNAL_H
#define QOR_FUZZ_READER_ENTRIES_INTERNAL_H

#include <cstddef>
#include <cstdint>

namespace qorfuzz {

// Each entry takes one fuzz input as raw bytes of any length, zero included, and must tolerate
// whatever they hold. Every one is listed in the table of reader_entries.cpp.
void FeedValueTables(const std::uint8_t *data, std::size_t size);
void FeedGridTables(const std::uint8_t *data, std::size_t size);
void FeedSlicedTables(const std::uint8_t *data, std::size_t size);
void FeedXyTables(const std::uint8_t *data, std::size_t size);
void FeedLinearModels(const std::uint8_t *data, std::size_t size);
void FeedResponseSurfaces(const std::uint8_t *data, std::size_t size);
void FeedLaws(const std::uint8_t *data, std::size_t size);
void FeedSolidMaterials(const std::uint8_t *data, std::size_t size);
void FeedTwoPhaseUserFiles(const std::uint8_t *data, std::size_t size);
void FeedLiquidTransferFile(const std::uint8_t *data, std::size_t size);
void FeedSimFile(const std::uint8_t *data, std::size_t size);
void FeedDataFile(const std::uint8_t *data, std::size_t size);
void FeedLockFile(const std::uint8_t *data, std::size_t size);
void FeedNetwork(const std::uint8_t *data, std::size_t size);
void FeedParamSource(const std::uint8_t *data, std::size_t size);
void FeedGlobalParameters(const std::uint8_t *data, std::size_t size);
// Restores the scratch directory's own units file after the input has been read as one.
void FeedUnitsFile(const std::uint8_t *data, std::size_t size);
// Only the first 4096 bytes reach the pipe, so the write cannot block without a reader.
void FeedCosimMessages(const std::uint8_t *data, std::size_t size);
// The input's first line names the fact file, and the rest is that file's text.
void FeedNetworkFacts(const std::uint8_t *data, std::size_t size);
void FeedSteadyResults(const std::uint8_t *data, std::size_t size);
void FeedStateTitles(const std::uint8_t *data, std::size_t size);
void FeedSaveFlags(const std::uint8_t *data, std::size_t size);
void FeedOldResults(const std::uint8_t *data, std::size_t size);
void FeedLaRequest(const std::uint8_t *data, std::size_t size);
// Aborts when a text enciphered by either envelope does not decipher back to itself.
void FeedHiddenEnvelopes(const std::uint8_t *data, std::size_t size);
void FeedResultsSummary(const std::uint8_t *data, std::size_t size);

}  // namespace qorfuzz

#endif
