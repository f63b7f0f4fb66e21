// The project's readers, each behind one entry that feeds it a byte string as
// the file (or message) it reads. The libFuzzer harnesses and the reproducer
// test call the same entries, so a stored reproducer replays exactly what the
// fuzzer ran.
#ifndef QOR_FUZZ_READER_ENTRIES_H
#define QOR_FUZZ_READER_ENTRIES_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qorfuzz {

using Feed = void (*)(const std::uint8_t *data, std::size_t size);

struct Reader {
  std::string_view name;  // also the folder of its seeds and reproducers
  Feed feed;
};

std::span<const Reader> Readers();
// The entry of that name, or nullptr.
Feed FindReader(std::string_view name);

}  // namespace qorfuzz

#endif
