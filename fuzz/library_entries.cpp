// Entries of the property libraries' readers: thermal-solid material files and
// user-law texts, the two-phase library's user-rank files, and the liquid
// library's transfer file of a co-simulation slave.
#include <cstdlib>
#include <string>
#include <vector>

#include "reader_entries_internal.h"
#include "reader_session.h"
#include "th/thsolid.h"
#include "thh/thhprops.h"
#include "tpf/user_files.h"

// Declared here with C linkage. The entry below starts it from a null array and zero counts, and
// frees whatever array it leaves with std::free.
extern "C" int tpf_rtablexy_(const char *path, int *rows, int *columns, double **data);

namespace qorfuzz {

// One input file stands for all three material paths. Each reader gets its own run(), so a reader
// that ends the run still lets the next one read the file.
void FeedSolidMaterials(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("solid.tab", data, size);
  const char *file = path.c_str();
  for (int kind : {0, 1})
    run([&] { (void)RegisterThSolidProp1_(kind, 1, 0, 1, 1, 0.0, 0.0, 0, file, file, file, 1 + kind); });
  run([&] {
    const int spline = 1, linearEnd = 1, cubicEnd = 1, cubicRange = 1;
    const double start[3] = {}, end[3] = {};
    const double tMin = 0.0, tMax = 100.0;
    (void)RegisterThSolidProp3_(file, file, file, nullptr, &spline, &linearEnd, &cubicEnd,
                                &cubicRange, start, end, &tMin, &tMax, 3);
  });
  run([&] {
    double values[8];
    const int n = 8;
    (void)rtabprops_(file, values, &n);
  });
}

// The same user_rank.txt goes to the table, coefficient and law-line readers, each in its own
// run().
void FeedTwoPhaseUserFiles(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("user_rank.txt", data, size);
  run([&] {
    int rows = 0, columns = 0;
    double *values = nullptr;
    (void)tpf_rtablexy_(path.c_str(), &rows, &columns, &values);
    std::free(values);
  });
  run([&] {
    double out[6];
    (void)tpf::ReadCoefficients(path.c_str(), 6, out, "unreadable\n");
  });
  run([&] {
    std::vector<char> line;
    (void)tpf::ReadLawLine(path.c_str(), 256, line);
  });
}

void FeedLiquidTransferFile(const std::uint8_t *data, std::size_t size) {
  Run run;
  (void)WriteInput("slave.thhdp", data, size);
  // The input is written as slave.thhdp in the scratch directory, and the reader is given the
  // circuit path beside it.
  const std::string circuit = ScratchDirectory() + "/slave";
  run([&] { slavereadthhdp(circuit.c_str(), 0, ""); });
}

}  // namespace qorfuzz
