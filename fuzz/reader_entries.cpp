/*
 * Maps each reader's name to its entry in one constant table that lists every entry of
 * reader_entries_internal.h. Readers() exposes the table in its order, and FindReader searches it
 * by name for the harnesses.
 */
#include "reader_entries.h"

#include <array>

#include "reader_entries_internal.h"

namespace qorfuzz {

namespace {

constexpr std::array kReaders = {
    Reader{"value_tables", &FeedValueTables},
    Reader{"grid_tables", &FeedGridTables},
    Reader{"sliced_tables", &FeedSlicedTables},
    Reader{"xy_tables", &FeedXyTables},
    Reader{"linear_models", &FeedLinearModels},
    Reader{"response_surfaces", &FeedResponseSurfaces},
    Reader{"laws", &FeedLaws},
    Reader{"solid_materials", &FeedSolidMaterials},
    Reader{"two_phase_user_files", &FeedTwoPhaseUserFiles},
    Reader{"liquid_transfer_file", &FeedLiquidTransferFile},
    Reader{"sim_file", &FeedSimFile},
    Reader{"data_file", &FeedDataFile},
    Reader{"lock_file", &FeedLockFile},
    Reader{"network", &FeedNetwork},
    Reader{"param_source", &FeedParamSource},
    Reader{"global_parameters", &FeedGlobalParameters},
    Reader{"units_file", &FeedUnitsFile},
    Reader{"cosim_messages", &FeedCosimMessages},
    Reader{"network_facts", &FeedNetworkFacts},
    Reader{"steady_results", &FeedSteadyResults},
    Reader{"state_titles", &FeedStateTitles},
    Reader{"save_flags", &FeedSaveFlags},
    Reader{"old_results", &FeedOldResults},
    Reader{"la_request", &FeedLaRequest},
    Reader{"hidden_envelopes", &FeedHiddenEnvelopes},
    Reader{"results_summary", &FeedResultsSummary},
};

}  // namespace

// A view of the static table, valid for the whole process.
std::span<const Reader> Readers() { return kReaders; }

// A linear scan that returns the first match, so names must stay distinct. An unknown name gives
// nullptr, and the harness then aborts.
Feed FindReader(std::string_view name) {
  for (const Reader &r : kReaders)
    if (r.name == name) return r.feed;
  return nullptr;
}

}  // namespace qorfuzz
