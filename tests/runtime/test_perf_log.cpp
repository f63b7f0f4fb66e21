// The performance log <circuit>.qorperf and the error-count file.
#include <expat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/outputs_fixture.h"

namespace {

// Reads the whole file unchanged; a file that is missing reads as an empty string.
std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at line feeds and drops them; a last line without a feed is still kept.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// root is the first element seen, runAnalysis is taken from the header element, and eventIds
// collects every event_desc id in order.
struct XmlSummary {
  bool wellFormed = false;
  std::string root;
  std::string runAnalysis;
  std::vector<std::string> eventIds;
};

// Expat hands each start tag its attributes as a null-terminated name/value array, hence the step
// of 2. The end handler does nothing. Parsing with the final flag set makes an unterminated
// document fail, so wellFormed also catches a log that was never closed.
XmlSummary ParseXml(const std::string &text) {
  XmlSummary summary;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &summary);
  XML_SetElementHandler(
      parser,
      [](void *data, const XML_Char *name, const XML_Char **attributes) {
        auto *s = static_cast<XmlSummary *>(data);
        const std::string element = name;
        if (s->root.empty()) s->root = element;
        for (int i = 0; attributes[i]; i += 2) {
          const std::string key = attributes[i];
          if (element == "header" && key == "run_analysis") s->runAnalysis = attributes[i + 1];
          if (element == "event_desc" && key == "id") s->eventIds.push_back(attributes[i + 1]);
        }
      },
      [](void *, const XML_Char *) {});
  summary.wellFormed =
      XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return summary;
}

struct PerfLogTest : ::testing::Test {
  qortest::CaptureMessages capture;
  qortest::OutputsModel model{4, 3};
  GlobalSystem *s() { return model.system; }
  std::string Log() { return ReadText(model.Path(".qorperf")); }
  void SetUp() override { capture.clear(); }
};

// At 0.25, variable 1 is counted once and variable 3 twice; at 1.5, variable 3 is counted again.
// The last save follows no new count.
TEST_F(PerfLogTest, ClosedLogIsXmlWithTheHeaderAndOneLinePerSave) {
  PerfAnalyzer_Init(s(), 0.0, 10.0);
  model.SetEvaluationTime(0.25);
  upcount(s(), 1);
  upcount(s(), 3);
  upcount(s(), 3);
  PerfAnalyzer_SaveStateCount(s());
  model.SetEvaluationTime(1.5);
  upcount(s(), 3);
  PerfAnalyzer_SaveStateCount(s());
  PerfAnalyzer_SaveStateCount(s());
  PerfAnalyzer_Close(s());

  const std::string text = Log();
  const XmlSummary xml = ParseXml(text);
  EXPECT_TRUE(xml.wellFormed) << text;
  EXPECT_EQ(xml.root, "qorperf");
  EXPECT_EQ(xml.runAnalysis, "false");
  EXPECT_EQ(xml.eventIds, std::vector<std::string>{"SC"});

  std::vector<std::string> sc;
  for (const std::string &line : Lines(text))
    if (line.rfind("SC;", 0) == 0) sc.push_back(line);
  // The time field is exactly 25 characters of digits, sign, point and exponent, followed by zero
  // or more id,count pairs that each end in a space.
  const std::regex form("^SC;[-+0-9.e]{25};([0-9]+,[0-9]+ )*$");
  for (const std::string &line : sc) EXPECT_TRUE(std::regex_match(line, form)) << line;
  ASSERT_EQ(sc.size(), 3u);
  EXPECT_EQ(sc[0], "SC;000002.50000000000000e-01;1,1 3,2 ");
  // The second save writes 3,3, the running total for variable 3, not just the one count added
  // since the first save.
  EXPECT_EQ(sc[1], "SC;000001.50000000000000e+00;3,3 ");
  EXPECT_EQ(sc[2], "SC;000001.50000000000000e+00;");  // nothing changed
  EXPECT_EQ(text.substr(text.size() - 11), "</qorperf>\n");
  // Index 2 holds the three counts logged for variable 3.
  EXPECT_EQ(s()->loggedStepLimitCount[2], 3);
}

// Right after Init, the log holds only the header lines, with no closing tag yet.
TEST_F(PerfLogTest, HeaderLinesAreExact) {
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  EXPECT_EQ(Log(),
            "<qorperf>\n"
            "   <header run_analysis=\"false\" doc_version=\"1\">\n"
            "      <events_desc separator=\";\">\n"
            "         <event_desc id=\"SC\">\n"
            "            <property index=\"1\" key=\"time\" type=\"double\"/>\n"
            "            <property index=\"2\" key=\"var_id_counts\" type=\"string\"/>\n"
            "         </event_desc>\n"
            "      </events_desc>\n"
            "   </header>\n");
}

TEST_F(PerfLogTest, NegativeAndLargeTimesKeepTheWidth) {
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  const double times[] = {-3.75, 1e300, -1e-300, 0.0};
  for (double t : times) {
    model.SetEvaluationTime(t);
    PerfAnalyzer_SaveStateCount(s());
  }
  PerfAnalyzer_Close(s());
  const std::vector<std::string> lines = Lines(Log());
  // The first 9 lines are the header and the last is the closing tag, so only the SC lines remain.
  std::vector<std::string> sc(lines.begin() + 9, lines.end() - 1);
  // 25 characters each: the sign takes one of the padding zeros.
  EXPECT_EQ(sc, (std::vector<std::string>{"SC;-00003.75000000000000e+00;",
                                          "SC;00001.00000000000000e+300;",
                                          "SC;-0001.00000000000000e-300;",
                                          "SC;000000.00000000000000e+00;"}));
}

// Neither the second Close nor the end-of-run hook writes another closing tag, and a save once
// perfLog is null writes nothing.
TEST_F(PerfLogTest, SecondCloseAndCloseAtEndDoNothing) {
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  PerfAnalyzer_Close(s());
  PerfAnalyzer_Close(s());
  QorCallAtEnd(0);  // the registered close finds the log closed
  PerfAnalyzer_SaveStateCount(s());  // no log: nothing
  const std::string text = Log();
  EXPECT_EQ(text.find("</qorperf>"), text.rfind("</qorperf>"));
  EXPECT_EQ(s()->perfLog, nullptr);
}

TEST_F(PerfLogTest, EndOfRunClosesALogLeftOpen) {
  // QorCallAtEnd(1) closes a log that is still open and leaves a well-formed file.
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  QorCallAtEnd(1);
  EXPECT_EQ(s()->perfLog, nullptr);
  EXPECT_TRUE(ParseXml(Log()).wellFormed);
}

TEST_F(PerfLogTest, SecondInitFinishesThePreviousLog) {
  // Calling Init again ends the first log before starting a new one, so one Close still leaves
  // valid XML.
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  PerfAnalyzer_Close(s());
  EXPECT_TRUE(ParseXml(Log()).wellFormed);
}

TEST_F(PerfLogTest, UnopenableLogIsReportedAndTheRunGoesOn) {
  // The missing subdirectory makes the open fail; the report goes to stdout, and later saves and
  // Close on the null log do not fail.
  model.NameFiles(model.dir + "/missing/circ");
  PerfAnalyzer_Init(s(), 0.0, 1.0);
  EXPECT_EQ(capture.out(), "\nUnable to open the performance analyzer file \n");
  EXPECT_EQ(s()->perfLog, nullptr);
  PerfAnalyzer_SaveStateCount(s());
  PerfAnalyzer_Close(s());
}

TEST_F(PerfLogTest, ErrorCountFileLinesAndClose) {
  // Each write records the current time and the running id,count pairs under a fixed first line,
  // so the second line shows 2,2 after two counts for variable 2. Passing 1 closes the file.
  model.SetEvaluationTime(2.5);
  upcount(s(), 2);
  WriteErrorCount(s(), 0);
  upcount(s(), 1);
  upcount(s(), 2);
  WriteErrorCount(s(), 1);
  WriteErrorCount(s(), 0);  // closed for good: nothing more
  EXPECT_EQ(ReadText(model.Path(".err")),
            "#2.0 11.0.0\n"
            "         2.50000000000000 2,1\n"
            "         2.50000000000000 1,1 2,2\n");
  EXPECT_EQ(s()->errorCountFile, nullptr);
}

TEST_F(PerfLogTest, ErrorCountFileLeftOpenIsClosedAtTheEndOfTheRun) {
  // A file still open is closed and reset to null by QorCallAtEnd(0).
  WriteErrorCount(s(), 0);
  EXPECT_NE(s()->errorCountFile, nullptr);
  QorCallAtEnd(0);
  EXPECT_EQ(s()->errorCountFile, nullptr);
}

}  // namespace
