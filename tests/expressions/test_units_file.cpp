// Reading the units file: fields of a line, the line forms, refused lines and
// their messages, domains, and where the file is looked for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "units_test_support.h"

namespace {

using qortest::UnitsFixture;

// ---------------------------------------------------------------- fields

struct FieldsCase {
  // One line, the field count HowManyFields must return, whether the first field is wrapped in
  // angle brackets, and the fields expected in the first six places.
  const char *line;
  int count;
  int bracket;
  std::vector<std::string> fields;  // the first six
};

class Fields : public ::testing::TestWithParam<FieldsCase> {};

// starts and ends hold inclusive indices, so a field's length is end - start + 1, which is 0 for
// the empty field between doubled blanks. The arrays have six slots and only six fields are
// compared, though a line of eight still counts 8. A bracketed first field comes back without its
// < and >. "<>" gives 0 fields, and then nothing else is checked.
TEST_P(Fields, SplitAtEveryBlank) {
  const FieldsCase &c = GetParam();
  int starts[6] = {}, ends[6] = {}, bracket = -1;
  ASSERT_EQ(HowManyFields(c.line, starts, ends, &bracket), c.count);
  if (c.count == 0) return;
  EXPECT_EQ(bracket, c.bracket);
  std::vector<std::string> fields;
  for (int i = 0; i < std::min(c.count, 6); ++i)
    fields.emplace_back(c.line + starts[i], static_cast<size_t>(ends[i] - starts[i] + 1));
  EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    UnitLines, Fields,
    ::testing::Values(
        FieldsCase{"Pa", 1, 0, {"Pa"}},
        FieldsCase{"bar -> Pa *1e5", 4, 0, {"bar", "->", "Pa", "*1e5"}},
        // a trailing blank and a doubled blank make empty fields that count
        FieldsCase{"bar -> Pa *1e5 ", 5, 0, {"bar", "->", "Pa", "*1e5", ""}},
        FieldsCase{"bar  -> Pa", 4, 0, {"bar", "", "->", "Pa"}},
        // a tab is no separator
        FieldsCase{"a\tb c", 2, 0, {"a\tb", "c"}},
        FieldsCase{"<Pa> -> x", 3, 1, {"Pa", "->", "x"}},
        FieldsCase{"<x>", 1, 1, {"x"}},
        FieldsCase{"<Pa -> x", 3, 0, {"<Pa", "->", "x"}},
        FieldsCase{"<> -> x", 0, 0, {}},
        FieldsCase{"a b c d e f g h", 8, 0, {"a", "b", "c", "d", "e", "f"}}),
    [](const auto &info) { return qortest::CaseName(info.index, info.param.line); });

// ---------------------------------------------------------------- one line

struct LineCase {
  // One line given to ExtractUnitsFields and the unit it must add; the defaults describe factor 1,
  // no offset and no bridge. On a base line of three fields the third is the preferred name. With
  // four fields the third is a bridge unit and the fourth its conversion. A fifth field of x
  // refuses the line where => is taken. On other lines the fourth field is the conversion and a
  // sixth is the preferred name.
  int baseLine;
  std::string line;
  int result;
  // expected unit when added
  const char *name = "";
  double factor = 1, offset = 0;
  const char *preferred = "";
  const char *bridge = "";
  double bridgeFactor = 1, bridgeOffset = 0;
  const char *conversion = "";
  int bracket = 0;
  std::string message = "";  // the whole error stream
};

class UnitLineForms : public UnitsFixture, public ::testing::WithParamInterface<LineCase> {};

// Each row gets a fresh domain D, freed through FreeQORUnitDomain. ExtractUnitsFields returns 0
// when it adds a unit and -1 when it refuses, which leaves the domain empty. The line buffer is
// handed over writable but must come back unchanged. An added base line becomes the domain's
// baseUnit, and a bracketed one its bracketed unit.
TEST_P(UnitLineForms, AddOrRefuse) {
  const LineCase &c = GetParam();
  std::unique_ptr<QORUnitDomain, void (*)(QORUnitDomain *)> domain(GetUnitDomainPtr("D"),
                                                                    &FreeQORUnitDomain);
  std::string line = c.line;
  EXPECT_EQ(ExtractUnitsFields(domain.get(), line.data(), c.baseLine), c.result);
  EXPECT_EQ(line, c.line) << "the line is not changed";
  EXPECT_EQ(err(), c.message);
  if (c.result != 0) {
    EXPECT_EQ(domain->units, nullptr);
    return;
  }
  const QORUnit *u = domain->units;
  ASSERT_NE(u, nullptr);
  EXPECT_STREQ(u->name, c.name);
  EXPECT_EQ(u->domain, domain.get());
  EXPECT_DOUBLE_EQ(u->factor, c.factor);
  EXPECT_DOUBLE_EQ(u->offset, c.offset);
  EXPECT_STREQ(u->preferredName, c.preferred);
  EXPECT_STREQ(u->bridgeName, c.bridge);
  EXPECT_DOUBLE_EQ(u->bridgeFactor, c.bridgeFactor);
  EXPECT_DOUBLE_EQ(u->bridgeOffset, c.bridgeOffset);
  EXPECT_STREQ(u->conversion, c.conversion);
  EXPECT_EQ(u->bracket, c.bracket);
  EXPECT_EQ(u->base, c.baseLine);
  EXPECT_EQ(domain->baseUnit, c.baseLine ? u : nullptr);
  EXPECT_EQ(domain->bracketed, c.bracket ? u : nullptr);
}

const std::string kFieldMessage = "Warning in ExtractUnitsFields.\nError in units file line is: '";

// A refused row needs only the line and the whole expected message; the unit fields keep their
// defaults and are never compared.
LineCase Refused(int base, const std::string &line, const std::string &message) {
  LineCase c{base, line, -1};
  c.message = message;
  return c;
}

// Every line form; values from the line itself (bar = 1e5 Pa and
// t/degC = T/K - 273.15 by the SI definitions).
INSTANTIATE_TEST_SUITE_P(
    Forms, UnitLineForms,
    ::testing::Values(
        // base lines
        LineCase{1, "Pa", 0, "Pa", 1, 0, "Pa"},
        LineCase{1, "<Pa>", 0, "Pa", 1, 0, "Pa", "", 1, 0, "", 1},
        LineCase{1, "Pa any kPa", 0, "Pa", 1, 0, "kPa"},
        LineCase{1, "mH2O => Pa *9806.65", 0, "mH2O", 1, 0, "", "Pa", 9806.65, 0, "*9806.65"},
        LineCase{1, "mH2O => Pa *9806.65 => cmH2O", 0, "mH2O", 1, 0, "cmH2O", "Pa", 9806.65, 0,
                 "*9806.65"},
        LineCase{1, "K x degC -273.15", 0, "K", 1, 0, "", "degC", 1, -273.15, "-273.15"},
        Refused(1, "Pa x", ""), Refused(1, "mH2O => Pa *9806.65 x", ""),
        Refused(1, "mH2O => Pa *9806.65 x cmH2O", ""),
        Refused(1, "mH2O => Pa 9806.65",
                "'9806.65' is not a valid unit convertion factor. Check your units file."),
        // other lines
        LineCase{0, "bar -> Pa *1e5", 0, "bar", 1e5, 0, "bar", "", 1, 0, "*1e5"},
        LineCase{0, "degC -> K +273.15", 0, "degC", 1, 273.15, "degC", "", 1, 0, "+273.15"},
        LineCase{0, "bar -> Pa *1e5 => kPa", 0, "bar", 1e5, 0, "kPa", "", 1, 0, "*1e5"},
        LineCase{0, "<bar> -> Pa *1e5", 0, "bar", 1e5, 0, "bar", "", 1, 0, "*1e5", 1},
        // a separator of two characters, or one beginning with "->", is taken
        LineCase{0, "bar => Pa *1e5", 0, "bar", 1e5, 0, "bar", "", 1, 0, "*1e5"},
        LineCase{0, "bar ->> Pa *1e5", 0, "bar", 1e5, 0, "bar", "", 1, 0, "*1e5"},
        LineCase{0, "bar", 0, "bar"}, LineCase{0, "bar -> Pa", 0, "bar"},
        LineCase{0, "bar x y z w", 0, "bar"},
        Refused(0, "bar - Pa *1e5",
                "Warning in ExtractUnitsFieldsError.\nError in units file line is: bar - Pa *1e5"),
        Refused(0, "bar -> Pa *1e5 x kPa",
                "Warning in ExtractUnitsFields.\nError in units file line is: bar -> Pa *1e5 x "
                "kPa"),
        Refused(0, "bar -> Pa *(1e5)",
                "Sorry, parenthesis are not supported in unit conversion expression."),
        Refused(0, "a b c d e f g", kFieldMessage + "a b c d e f g'"),
        Refused(0, "<> -> Pa *1e5", kFieldMessage + "<> -> Pa *1e5'")),
    [](const auto &info) { return qortest::CaseName(info.index, info.param.line); });

// A trailing blank makes "bar -> Pa *1e5 " a five-field line: bar is kept with
// factor 1, as stored files may rely on, but the line is named in a warning.
TEST_F(UnitsFixture, AnEmptyFieldIsKeptButWarnedAbout) {
  // The blank-ended line loses its conversion text, but reading goes on: kPa after it still gets
  // its 1e3.
  WriteUnits("#Pressure\nPa\nbar -> Pa *1e5 \nkPa -> Pa *1e3\n");
  QORUnit *bar = GetUnit(nullptr, "bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->factor, 1.0);
  EXPECT_STREQ(bar->conversion, "");
  EXPECT_EQ(GetUnit(nullptr, "kPa")->factor, 1e3);
  EXPECT_EQ(err(),
            "\nWarning in ExtractUnitsFields.\nEmpty field in units file line: 'bar -> Pa *1e5 '\n");
}

// A unit with no reference, or a reference with no conversion, gets factor 1 and raises no
// message.
TEST_F(UnitsFixture, PlainShortLinesAreSilent) {
  WriteUnits("#Pressure\nPa\nbar\nkPa -> Pa\n");
  EXPECT_EQ(GetUnit(nullptr, "kPa")->factor, 1.0);
  EXPECT_EQ(err(), "");
}

// Names up to 63 characters and conversion texts up to 127 are taken; longer
// ones refuse the line (never cut or overrun), as does a line over 2047.
TEST_F(UnitsFixture, FieldsOverTheirLimitsRefuseTheLine) {
  std::unique_ptr<QORUnitDomain, void (*)(QORUnitDomain *)> domain(GetUnitDomainPtr("D"),
                                                                    &FreeQORUnitDomain);
  const std::string name63(63, 'a');
  const std::string name64(64, 'b');
  // "*1." is three characters, so 124 zeros make 127, the longest text taken, and 125 zeros make
  // 128.
  const std::string conversion127 = "*1." + std::string(124, '0');  // the value 1
  const std::string conversion128 = "*1." + std::string(125, '0');
  struct Case {
    int base;
    std::string line;
    int result;
  } cases[] = {
      {0, name63 + " -> Pa " + conversion127, 0},
      {0, name64 + " -> Pa *2", -1},
      {0, "c -> Pa " + conversion128, -1},
      {0, "d -> Pa *2 => " + name63, 0},
      {0, "e -> Pa *2 => " + name64, -1},
      {1, "f x " + name64, -1},                 // preferred name of a base line
      {1, "g x " + name64 + " *2", -1},         // bridge name
      {0, "h " + std::string(3000, 'x'), -1},  // line over 2047 characters
  };
  for (Case &c : cases) {
    capture.clear();
    std::string line = c.line;
    EXPECT_EQ(ExtractUnitsFields(domain.get(), line.data(), c.base), c.result) << c.line;
    // Every refusal here prints the same field warning, quoting the line.
    const std::string message = c.result == 0 ? "" : kFieldMessage + c.line + "'";
    EXPECT_EQ(err(), message) << c.line;
  }
  // The 63-character unit is stored with factor 1, the value of conversion127, and d keeps its
  // 63-character preferred name whole.
  ASSERT_NE(GetDomainUnit(domain.get(), name63.c_str()), nullptr);
  EXPECT_EQ(GetDomainUnit(domain.get(), name63.c_str())->factor, 1.0);
  EXPECT_STREQ(GetDomainUnit(domain.get(), "d")->preferredName, name63.c_str());
}

// The second bar in Pressure and the bar in Other are both dropped without a message. bar keeps
// 1e5 and, with nothing added after it in Pressure, has no successor.
TEST_F(UnitsFixture, ASecondUnitOfTheSameNameIsDropped) {
  WriteUnits("#Pressure\nPa\nbar -> Pa *1e5\nbar -> Pa *2\n#Other\nbar -> x *7\n");
  QORUnit *bar = GetUnit(nullptr, "bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->factor, 1e5);
  EXPECT_EQ(bar->next, nullptr);
  EXPECT_STREQ(bar->domain->name, "Pressure");  // the first domain in file order wins
  EXPECT_EQ(err(), "");
}

// ---------------------------------------------------------------- the file

std::vector<std::string> UnitNames(const QORUnitDomain *d) {
  // Walks a domain's unit list from its head, in list order.
  std::vector<std::string> names;
  for (const QORUnit *u = d->units; u != nullptr; u = u->next) names.emplace_back(u->name);
  return names;
}

std::vector<std::string> DomainNames(const UnitsManager *m) {
  std::vector<std::string> names;
  for (const QORUnitDomain *d = m->domains; d != nullptr; d = d->next) names.emplace_back(d->name);
  return names;
}

// The file is read once: a second InitUnitsManager returns the same pointer, and directory keeps
// the text $QOR as given. Each domain's base unit heads its list and is marked base. cmH2O, which
// is not a base line, holds factor 0.01, and an unknown name gives null.
TEST_F(UnitsFixture, TheAcceptanceFileReadsIntoSevenDomains) {
  WriteUnits(qortest::AcceptanceUnits());
  UnitsManager *m = InitUnitsManager("$QOR");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(InitUnitsManager("$QOR"), m);
  EXPECT_STREQ(m->directory, "$QOR");
  EXPECT_STREQ(m->fileName, "QOR.units");
  EXPECT_EQ(DomainNames(m), (std::vector<std::string>{"Pressure", "Temperature", "Mass", "Length",
                                                     "Time", "Head", "Head2"}));
  EXPECT_EQ(UnitNames(m->domains), (std::vector<std::string>{"Pa", "bar", "kPa"}));
  for (const QORUnitDomain *d = m->domains; d != nullptr; d = d->next) {
    ASSERT_NE(d->baseUnit, nullptr) << d->name;
    EXPECT_EQ(d->baseUnit, d->units) << d->name;
    EXPECT_EQ(d->baseUnit->base, 1);
  }
  const QORUnit *head = GetUnit(m, "mH2O");
  EXPECT_STREQ(head->bridgeName, "Pa");
  EXPECT_EQ(head->bridgeFactor, 9806.65);
  EXPECT_EQ(GetUnit(m, "cmH2O")->factor, 0.01);
  EXPECT_EQ(GetUnit(m, "cmH2O")->base, 0);
  EXPECT_EQ(GetUnit(m, "nothing"), nullptr);
  EXPECT_EQ(err(), "");
}

// Blank lines, leading blanks and CRLF line ends are read as MyFgets reads
// them; a domain header is the whole line after '#'.
TEST_F(UnitsFixture, BlankLinesLeadingBlanksAndCrlfAreIgnored) {
  // The header keeps its inner blank, so the domain is named "Pressure units". Leading blanks and
  // CR characters do not reach the unit names.
  WriteUnits("\r\n\n   #Pressure units\r\n\n  Pa\r\n   bar -> Pa *1e5\r\n");
  UnitsManager *m = InitUnitsManager("$QOR");
  EXPECT_EQ(DomainNames(m), std::vector<std::string>{"Pressure units"});
  EXPECT_EQ(UnitNames(m->domains), (std::vector<std::string>{"Pa", "bar"}));
  EXPECT_EQ(GetUnit(m, "bar")->factor, 1e5);
  EXPECT_EQ(err(), "");
}

// A unit line before the first header, an empty file and a file of blanks each give a manager with
// no domains and the same read message. FreeAllUnitStuff drops the manager so that each text is
// read afresh.
TEST_F(UnitsFixture, AFileNotStartingWithAHeaderIsNotRead) {
  for (const char *text : {"Pa\n#Pressure\nPa\n", "", "\n  \n"}) {
    capture.clear();
    WriteUnits(text);
    UnitsManager *m = InitUnitsManager("$QOR");
    EXPECT_EQ(m->domains, nullptr);
    EXPECT_EQ(err(), "Can't read file './QOR.units'");
    FreeAllUnitStuff();
  }
}

// A refused line is skipped and the domain keeps its other lines; a refused
// base line still uses up the base-line place; a repeated domain loses its
// lines.
TEST_F(UnitsFixture, RefusedLinesAndRepeatedDomainsAreSkipped) {
  // In A, "Pa x" is a two-field base line and is refused, so A has no base unit and bar on the
  // next line is not taken as base. "bad -> Pa 5" is refused with the factor message, which is the
  // only output. The second #A section is skipped whole, so new is unknown, while C after it is
  // read.
  WriteUnits(
      "#A\nPa x\nbar -> Pa *1e5\nbad -> Pa 5\nkPa -> Pa *1e3\n"
      "#B\nm\n#A\nnew -> Pa *2\n#C\ns\n");
  UnitsManager *m = InitUnitsManager("$QOR");
  EXPECT_EQ(DomainNames(m), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(UnitNames(m->domains), (std::vector<std::string>{"bar", "kPa"}));
  EXPECT_EQ(m->domains->baseUnit, nullptr);
  EXPECT_EQ(GetUnit(m, "bar")->base, 0);
  EXPECT_EQ(GetUnit(m, "kPa")->factor, 1e3);
  EXPECT_EQ(GetUnit(m, "new"), nullptr);
  EXPECT_NE(GetUnit(m, "s"), nullptr);
  EXPECT_EQ(err(), "'5' is not a valid unit convertion factor. Check your units file.");
}

// scratch/work has no units file, so the file in the directory named by QOR is read, without any
// message.
TEST_F(UnitsFixture, TheFileUnderQorIsReadWhenTheCurrentDirectoryHasNone) {
  const std::filesystem::path dir = scratch / "install";
  std::filesystem::create_directory(dir);
  qortest::WriteText((dir / "QOR.units").string(), "#Pressure\nPa\nbar -> Pa *1e5\n");
  setenv("QOR", dir.c_str(), 1);
  std::filesystem::create_directory(scratch / "work");
  std::filesystem::current_path(scratch / "work");
  EXPECT_NE(GetUnit(nullptr, "bar"), nullptr);
  EXPECT_EQ(err(), "");
}

// Both places hold a file; bar's factor 2 shows that the current directory's file was read.
TEST_F(UnitsFixture, TheCurrentDirectoryComesBeforeQor) {
  const std::filesystem::path dir = scratch / "install";
  std::filesystem::create_directory(dir);
  qortest::WriteText((dir / "QOR.units").string(), "#Pressure\nPa\nbar -> Pa *1e5\n");
  setenv("QOR", dir.c_str(), 1);
  WriteUnits("#Pressure\nPa\nbar -> Pa *2\n");
  EXPECT_EQ(GetUnit(nullptr, "bar")->factor, 2.0);
}

// With QOR set, the message names the expanded path rather than $QOR.
TEST_F(UnitsFixture, AMissingFileUnderQorNamesTheExpandedPath) {
  setenv("QOR", scratch.c_str(), 1);
  EXPECT_EQ(InitUnitsManager("$QOR")->domains, nullptr);
  EXPECT_EQ(err(), "Can't open file '" + (scratch / "QOR.units").string() + "'");
}

// Preferred names link to units of the same domain, or else of the domain
// the base unit bridges to.
TEST_F(UnitsFixture, PreferredUnitsAreLinkedAfterReading) {
  // Preferred names become links once the file is read. Pa and kPa point to bar, mH2O points to
  // cmH2O in its own domain, and mmH2O names an unknown unit and gets no link.
  // GetPreferredUnitName returns the given name for an unknown unit. The base unit Pa reports "*1"
  // as its conversion.
  WriteUnits(
      "#Pressure\nPa any bar\nbar -> Pa *1e5\nkPa -> Pa *1e3 => bar\nhPa\n"
      "#Head\nmH2O => Pa *9806.65 => cmH2O\ncmH2O -> mH2O *0.01\nmmH2O -> mH2O *1e-3 => nothing\n"
      "#Tiny\nbar\n");
  UnitsManager *m = InitUnitsManager("$QOR");
  const QORUnit *bar = GetUnit(m, "bar");
  EXPECT_EQ(GetUnit(m, "Pa")->preferred, bar);
  EXPECT_EQ(GetUnit(m, "kPa")->preferred, bar);
  EXPECT_EQ(bar->preferred, nullptr);                 // its own name
  EXPECT_EQ(GetUnit(m, "hPa")->preferred, nullptr);  // no preferred name
  EXPECT_EQ(GetUnit(m, "mH2O")->preferred, GetUnit(m, "cmH2O"));
  EXPECT_EQ(GetUnit(m, "mmH2O")->preferred, nullptr);
  // cmH2O prefers itself: looked for in the bridged domain, where it is not
  EXPECT_EQ(GetUnit(m, "cmH2O")->preferred, nullptr);

  EXPECT_STREQ(GetPreferredUnitName(m, "kPa"), "bar");
  EXPECT_STREQ(GetPreferredUnitName(m, "furlong"), "furlong");
  EXPECT_STREQ(GetConversionString(GetUnit(m, "kPa")), "*1e3");
  EXPECT_STREQ(GetConversionString(GetUnit(m, "Pa")), "*1");
}

// Without a model system there is no run to end: the database is still read,
// and released when the process ends.
TEST_F(UnitsFixture, WithoutAModelSystemTheDatabaseIsStillRead) {
  // The global system is cleared for one lookup and restored before the fixture ends.
  WriteUnits("#Pressure\nPa\nbar\n");
  SetGlobalSystem(nullptr);
  EXPECT_NE(GetUnit(nullptr, "bar"), nullptr);
  SetGlobalSystem(system);
  EXPECT_EQ(err(), "");
}

// AddDomain returns 0 for a new domain and -1 for the same domain or another with the same name;
// AddUnit likewise refuses a second bar. The test frees each rejected object itself. Pa, added as
// both base and bracketed, becomes both baseUnit and bracketed, and its null conversion and bridge
// texts are stored as empty strings.
TEST(UnitsBuilders, DomainsAndUnitsAreUniqueByName) {
  UnitsManager manager{};
  QORUnitDomain *a = GetUnitDomainPtr("A");
  QORUnitDomain *again = GetUnitDomainPtr("A");
  EXPECT_EQ(AddDomain(&manager, a), 0);
  EXPECT_EQ(AddDomain(&manager, a), -1);
  EXPECT_EQ(AddDomain(&manager, again), -1);
  FreeQORUnitDomain(again);

  QORUnit *pa = GetUnitPtr("Pa", nullptr, 1, 0, 1, 1, "Pa", nullptr, 1, 0);
  QORUnit *bar = GetUnitPtr("bar", "*1e5", 1e5, 0, 0, 0, "bar", "", 1, 0);
  QORUnit *twin = GetUnitPtr("bar", "*2", 2, 0, 0, 0, "", "", 1, 0);
  EXPECT_EQ(AddUnit(a, pa), 0);
  EXPECT_EQ(AddUnit(a, bar), 0);
  EXPECT_EQ(AddUnit(a, twin), -1);
  FreeQORUnit(twin);
  EXPECT_EQ(a->baseUnit, pa);
  EXPECT_EQ(a->bracketed, pa);
  EXPECT_STREQ(pa->conversion, "");
  EXPECT_STREQ(pa->bridgeName, "");
  EXPECT_EQ(GetDomainUnit(a, "bar"), bar);
  EXPECT_EQ(GetDomainUnit(a, "Bar"), nullptr);  // names are case-sensitive
  FreeQORUnitDomain(a);
}

}  // namespace
