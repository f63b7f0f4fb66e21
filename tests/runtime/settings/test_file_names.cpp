/*
 * Tests the set of run file names that ConstructFileNames and _constructFileNames build from a
 * circuit path and an optional batch extension; the Get*FileName getters read them back from the
 * global system. QORWorkingDir and _changeResultFileName rewrite names that were already built.
 * The reload flag switches the data file to its ".rld" copy until ClearReloadedFiles deletes the
 * copies. The fixture binds the circuit "quentorix_" and installs a global system before each
 * test, and removes both afterwards. The getters read whatever SetGlobalSystem last installed, so
 * the fixtureless test sees no instance at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/capture.h"
#include "quentorix_.h"
#include "runtime/circuit_binding.h"
#include "runtime/qorutils.h"

namespace {

// Null names become "(null)" so EXPECT_EQ can compare them as strings and print them in its
// failure messages.
std::string Text(const char *s) { return s ? std::string(s) : std::string("(null)"); }

struct FileNamesFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    // The circuit is bound before the system is created; QORWorkingDir later takes its circuit
    // name from this binding, as the qordemo_ test shows.
    QorBindCircuit("quentorix_", nullptr);
    system = SetGlobalSystem(InitGlobalSystem(2, 8, 3, 0));
    // Forgets messages from the set-up, so each test sees only its own.
    capture.clear();
  }
  void TearDown() override {
    // Tears down in reverse order, which leaves no global system and no bound circuit for the next
    // test.
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
    QorBindCircuit(nullptr, nullptr);
  }
};

TEST_F(FileNamesFixture, NamesFollowTheCircuitPathAndBatchExtension) {
  // The trailing ".exe" is dropped from the circuit path. Backslashes stay in every file name, but
  // the working directory comes back with forward slashes ("D:/work").
  ASSERT_EQ(_constructFileNames("D:\\work\\quentorix_.exe", "3"), 0);
  const struct {
    const char *what;
    const char *(*getter)(void);
    const char *expected;
  } rows[] = {
      {"circuit", GetCircuitName, "D:\\work\\quentorix_"},
      {"no path", GetCircuitNameNoPath, "quentorix_"},
      {"working directory", GetWorkingDirectory, "D:/work"},
      {"results", GetResultsFileName, "D:\\work\\quentorix_.results.3"},
      {"data", GetDataFileName, "D:\\work\\quentorix_.data.3"},
      {"state titles", GetStateFileName, "D:\\work\\quentorix_.state"},
      {"error count", GetErrorFileName, "D:\\work\\quentorix_.err.3"},
      {"save flags", GetSaveFlagsFileName, "D:\\work\\quentorix_.ssf"},
      {"run settings", GetSimFileName, "D:\\work\\quentorix_.sim"},
      {"linear analysis", GetLAFileName, "D:\\work\\quentorix_.la"},
      {"jacobian stem", GetJacFileName, "D:\\work\\quentorix_.jac"},
      {"parameter", GetParamFileName, "D:\\work\\quentorix_.param.3"},
      {"performance log", GetPerfAnalyzerFileName, "D:\\work\\quentorix_.qorperf.3"},
      {"extension", GetFileNameExtension, "3"},
  };
  // Only results, data, err, param and qorperf carry the ".3" batch extension; state, ssf, sim, la
  // and jac never do.
  for (const auto &row : rows) EXPECT_EQ(Text(row.getter()), row.expected) << row.what;

  EXPECT_EQ(NeedReloadInputFiles(), 0);
  SetReloadInputFiles();
  // The reload request adds ".rld" after the extension, giving ".data.3.rld".
  EXPECT_EQ(Text(GetDataFileName()), "D:\\work\\quentorix_.data.3.rld");
}

TEST_F(FileNamesFixture, WithoutExtensionNothingCarriesOne) {
  // A null extension must leave no trailing dot on any name; the data reload copy still gets
  // ".rld" ("run/m_.data.rld").
  ASSERT_EQ(ConstructFileNames(system, "run/m_", nullptr), 0);
  EXPECT_EQ(GetFileNameExtension(), nullptr);
  EXPECT_EQ(Text(GetResultsFileName()), "run/m_.results");
  EXPECT_EQ(Text(GetDataFileName()), "run/m_.data");
  EXPECT_EQ(Text(GetErrorFileName()), "run/m_.err");
  EXPECT_EQ(Text(GetParamFileName()), "run/m_.param");
  EXPECT_EQ(Text(GetPerfAnalyzerFileName()), "run/m_.qorperf");
  EXPECT_EQ(Text(system->fileNames->dataReloadFile), "run/m_.data.rld");
  EXPECT_EQ(Text(GetWorkingDirectory()), "run");
  // An empty extension names no batch either: no file gets a trailing dot.
  ASSERT_EQ(ConstructFileNames(system, "run/m_", ""), 0);
  EXPECT_EQ(GetFileNameExtension(), nullptr);
  EXPECT_EQ(Text(GetResultsFileName()), "run/m_.results");
}

// Rows show that ".exe2" is kept because only a final ".exe" is dropped, that ".exe" on its own
// leaves an empty name, and that "/c_" has an empty working directory. A mixed "a\\b/c_" keeps its
// circuit name as written while its directory becomes "a/b".
TEST_F(FileNamesFixture, OnlyAFinalExeIsDropped) {
  const struct {
    const char *name;
    const char *circuit, *noPath, *directory;
  } rows[] = {
      {"m_.exe2", "m_.exe2", "m_.exe2", "."},
      {".exe", "", "", "."},
      {"a/b/c_", "a/b/c_", "c_", "a/b"},
      {"a\\b/c_", "a\\b/c_", "c_", "a/b"},
      {"/c_", "/c_", "c_", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(ConstructFileNames(system, row.name, nullptr), 0);
    EXPECT_EQ(Text(GetCircuitName()), row.circuit);
    EXPECT_EQ(Text(GetCircuitNameNoPath()), row.noPath);
    EXPECT_EQ(Text(GetWorkingDirectory()), row.directory);
  }
  // The names come from the last rebuild, here the "/c_" row.
  EXPECT_EQ(Text(GetResultsFileName()), "/c_.results");
}

TEST_F(FileNamesFixture, NullNameChangesNothing) {
  ASSERT_EQ(ConstructFileNames(system, "m_", "x"), 0);
  // A null name returns 0 and keeps the names of the earlier "m_"/"x" build, extension included.
  EXPECT_EQ(ConstructFileNames(system, nullptr, nullptr), 0);
  EXPECT_EQ(Text(GetResultsFileName()), "m_.results.x");
  ChangeResultFileName(system, nullptr);
  EXPECT_EQ(Text(GetResultsFileName()), "m_.results.x");
}

TEST_F(FileNamesFixture, WorkingDirectoryRenamesAndDropsTheExtension) {
  ASSERT_EQ(_constructFileNames("D:\\work\\quentorix_.exe", "3"), 0);
  // A directory with or without a trailing slash gives the same "/tmp/run/quentorix_". Each move
  // also drops the batch extension, so the results file loses ".3".
  for (const char *dir : {"/tmp/run/", "/tmp/run"}) {
    SCOPED_TRACE(dir);
    EXPECT_EQ(QORWorkingDir(dir), 1);
    EXPECT_EQ(Text(GetCircuitName()), "/tmp/run/quentorix_");
    EXPECT_EQ(GetFileNameExtension(), nullptr);
    EXPECT_EQ(Text(GetResultsFileName()), "/tmp/run/quentorix_.results");
  }
  // A Windows directory stays as written in the circuit name, and only the working directory is
  // shown with forward slashes.
  EXPECT_EQ(QORWorkingDir("C:\\run\\"), 1);
  EXPECT_EQ(Text(GetCircuitName()), "C:\\run\\quentorix_");
  EXPECT_EQ(Text(GetWorkingDirectory()), "C:/run");
  EXPECT_EQ(capture.err(), "");
}

TEST_F(FileNamesFixture, WorkingDirectoryRefusesAnEmptyDirectory) {
  ASSERT_EQ(ConstructFileNames(system, "d/m_", "2"), 0);
  // Both an empty and a null directory return 0 and print one line each; the names, ".2" included,
  // stay as they were.
  EXPECT_EQ(QORWorkingDir(""), 0);
  EXPECT_EQ(QORWorkingDir(nullptr), 0);
  EXPECT_EQ(capture.err(),
            "QORWorkingDir: no directory given; the run files keep their names.\n"
            "QORWorkingDir: no directory given; the run files keep their names.\n");
  EXPECT_EQ(Text(GetResultsFileName()), "d/m_.results.2");
}

TEST_F(FileNamesFixture, WorkingDirectoryUsesTheBoundCircuitName) {
  // Rebinding the circuit changes the name that the next QORWorkingDir uses: "/data/qordemo_", not
  // the constructed "quentorix_".
  QorBindCircuit("qordemo_", nullptr);
  EXPECT_EQ(QORWorkingDir("/data"), 1);
  EXPECT_EQ(Text(GetCircuitName()), "/data/qordemo_");
  QorBindCircuit(nullptr, nullptr);
  // With no circuit bound the call fails and the earlier names survive.
  EXPECT_EQ(QORWorkingDir("/other"), 0);
  EXPECT_EQ(Text(GetCircuitName()), "/data/qordemo_");
  EXPECT_NE(capture.err().find("QORWorkingDir: no circuit is bound"), std::string::npos);
}

// No fixture here, so no global system exists: the export fails with its message, the getters
// return null and no reload is pending.
TEST(FileNameExports, WorkingDirectoryNeedsAModelInstance) {
  qortest::CaptureMessages capture;
  QorBindCircuit("quentorix_", nullptr);
  EXPECT_EQ(QORWorkingDir("/tmp"), 0);
  EXPECT_EQ(capture.err(),
            "QORWorkingDir: no model instance exists; create it first with _constructFileNames.\n");
  EXPECT_EQ(GetCircuitName(), nullptr);
  EXPECT_EQ(GetDataFileName(), nullptr);
  EXPECT_EQ(NeedReloadInputFiles(), 0);
}

TEST_F(FileNamesFixture, ChangedResultsNameLastsUntilTheNextRebuild) {
  ASSERT_EQ(_constructFileNames("dir/quentorix_", "5"), 0);
  // Only the results name is replaced; the data name keeps ".5". The next rebuild brings back the
  // derived results name.
  EXPECT_EQ(_changeResultFileName("other.bin"), 1);
  EXPECT_EQ(Text(GetResultsFileName()), "other.bin");
  EXPECT_EQ(Text(GetDataFileName()), "dir/quentorix_.data.5");
  ASSERT_EQ(_constructFileNames("dir/quentorix_", "5"), 0);
  EXPECT_EQ(Text(GetResultsFileName()), "dir/quentorix_.results.5");
}

TEST_F(FileNamesFixture, InputExtensionWithReload) {
  const struct {
    const char *extension;
    bool reload;
    const char *expected;
  } rows[] = {
      {nullptr, false, ""}, {"b", false, ".b"}, {"b", true, ".b.rld"}, {nullptr, true, ".rld"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.expected);
    ConstructFileNames(system, "m_", row.extension);
    // Sets the reload flag directly on the record, so that every extension/reload pair can be
    // checked.
    system->fileNames->reload = row.reload ? 1 : 0;
    // The suffix is heap-allocated and the caller frees it. The four rows give "", ".b", ".b.rld"
    // and ".rld".
    char *suffix = GetInputFilenameExtensionWithReloadIfNeeded();
    EXPECT_EQ(Text(suffix), row.expected);
    std::free(suffix);
  }
}

TEST_F(FileNamesFixture, ReloadExtensionAndDataFileCorrection) {
  char *text = nullptr;
  // Returns 4 for the three letters of "rld", and hands back the text on the heap.
  EXPECT_EQ(GetReloadExtension(&text), 4);
  EXPECT_EQ(Text(text), "rld");
  std::free(text);
  ConstructFileNames(system, "m_", "9");
  // DPCorrectFiles strips the extension from the data file only; the results file keeps ".9".
  DPCorrectFiles();
  EXPECT_EQ(Text(GetDataFileName()), "m_.data");
  EXPECT_EQ(Text(GetResultsFileName()), "m_.results.9");
}

struct ReloadFixture : FileNamesFixture {
  std::filesystem::path dir;
  void SetUp() override {
    FileNamesFixture::SetUp();
    // The process id in the directory name keeps test processes that run at the same time out of
    // each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("qor_reload_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    FileNamesFixture::TearDown();
  }
  // Creates an empty file in the scratch directory; the ASSERT ends only this helper if fopen
  // fails.
  void Touch(const std::string &name) {
    std::FILE *f = std::fopen((dir / name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  bool Exists(const std::string &name) { return std::filesystem::exists(dir / name); }
};

TEST_F(ReloadFixture, ClearingDeletesBothReloadCopies) {
  const struct {
    const char *extension;
    const char *data, *globalParams;
  } rows[] = {{"x", "m_.data.x.rld", "m_.qorgp.x.rld"}, {nullptr, "m_.data.rld", "m_.qorgp.rld"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.data);
    ConstructFileNames(system, (dir / "m_").c_str(), row.extension);
    Touch(row.data);
    Touch(row.globalParams);
    // A plain "m_.qorgp" is created to show that only the reload copies are deleted.
    Touch("m_.qorgp");
    // Without a reload request nothing is deleted.
    ClearReloadedFiles();
    EXPECT_TRUE(Exists(row.data));
    SetReloadInputFiles();
    ClearReloadedFiles();
    // Once reload is requested, clearing deletes the data and qorgp ".rld" copies for both
    // extension rows, clears the flag, and takes ".rld" back off the data name.
    EXPECT_FALSE(Exists(row.data));
    EXPECT_FALSE(Exists(row.globalParams));
    EXPECT_TRUE(Exists("m_.qorgp"));
    EXPECT_EQ(NeedReloadInputFiles(), 0);
    EXPECT_EQ(Text(GetDataFileName()), (dir / "m_.data").string() +
                                           (row.extension ? std::string(".") + row.extension : ""));
  }
}

}  // namespace
