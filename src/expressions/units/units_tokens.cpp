// Tokens of unit expressions: splitting a unit text into unit names, and the
// factor of one name through the database, SI prefixes and products.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expressions/units/units.h"
#include "expressions/units/units_internal.h"
#include "runtime/messages.h"

namespace {

constexpr const char *kTokenDelimiters = "*/()";

// Longer tokens are not looked up: every sub-part of a token may be tried, so
// the work grows with the cube of its length, and no unit name comes close.
constexpr size_t kMaxTokenLength = 255;

struct Prefix {
  char letter;
  double scale;
};
constexpr Prefix kPrefixes[] = {{'T', 1e12}, {'G', 1e9},   {'M', 1e6},  {'k', 1e3},
                                {'h', 1e2},  {'p', 1e-12}, {'n', 1e-9}, {'d', 0.1},
                                {'c', 0.01}, {'m', 1e-3}};

// Factors of the parts of one token, each part a range [begin, end) of it,
// remembered so that every part is looked up once.
class TokenFactors {
 public:
  TokenFactors(UnitsManager *manager, std::string_view token)
      : manager_(manager), token_(token), known_((token.size() + 1) * (token.size() + 1)) {}

  std::optional<double> Of(size_t begin, size_t end) {
    Entry &entry = known_[begin * (token_.size() + 1) + end];
    if (!entry.done) {
      entry.factor = Find(begin, end);
      entry.done = true;
    }
    return entry.factor;
  }

 private:
  struct Entry {
    bool done = false;
    std::optional<double> factor;
  };

  std::optional<double> Find(size_t begin, size_t end) {
    const std::string part(token_.substr(begin, end - begin));
    if (QORUnit *unit = GetUnit(manager_, part.c_str())) return unit->factor;
    if (part.size() <= 1) return std::nullopt;

    if (part.size() > 2 && (part.starts_with("da") || part.starts_with("mu"))) {
      if (const auto rest = Of(begin + 2, end)) return (part[0] == 'd' ? 10.0 : 1e-6) * *rest;
    }
    for (const Prefix &prefix : kPrefixes) {
      if (part[0] != prefix.letter) continue;
      if (prefix.letter == 'h' && part[1] == 'r') break;  // "hr" is no hecto-r
      if (const auto rest = Of(begin + 1, end)) return prefix.scale * *rest;
      break;
    }
    // Temperatures given as tokens keep their scale; their offset is lost.
    if (part == "degC" || part == "degK") return 1.0;
    if (part[0] == 'd') return std::nullopt;

    // A product of two adjacent parts, the right one as short as possible.
    for (size_t k = 1; k < part.size(); ++k) {
      const auto right = Of(end - k, end);
      if (!right) continue;
      if (const auto left = Of(begin, end - k)) return *left * *right;
    }
    return std::nullopt;
  }

  UnitsManager *manager_;
  std::string_view token_;
  std::vector<Entry> known_;
};

// The pieces of text between the delimiters, empty ones included.
std::vector<std::string> Pieces(const char *text) {
  std::vector<std::string> pieces;
  std::string_view rest(text);
  while (true) {
    const size_t at = static_cast<size_t>(GetFirstDelimiterPosition(rest.data(), kTokenDelimiters));
    pieces.emplace_back(rest.substr(0, at));
    if (at >= rest.size()) break;
    rest.remove_prefix(at + 1);
  }
  return pieces;
}

}  // namespace

extern "C" int GetConvFactForToken(const char *token, double *factor) {
  if (token == nullptr || factor == nullptr) return 0;
  const std::string_view text(token);
  UnitsManager *manager = InitUnitsManager("$QOR");
  if (QORUnit *unit = GetUnit(manager, token)) {
    *factor = unit->factor;
    return 1;
  }
  if (text.size() > kMaxTokenLength) return 0;
  TokenFactors factors(manager, text);
  const auto found = factors.Of(0, text.size());
  if (!found) return 0;
  *factor = *found;
  return 1;
}

extern "C" int GetFirstDelimiterPosition(const char *text, const char *delimiters) {
  if (text == nullptr) return 0;
  if (delimiters == nullptr) return static_cast<int>(std::strlen(text));
  return static_cast<int>(std::strcspn(text, delimiters));
}

extern "C" int IsIntegerConstant(const char *text) {
  if (text == nullptr) return 0;
  if (*text == '+' || *text == '-') ++text;
  if (*text == '\0') return 0;
  for (; *text != '\0'; ++text)
    if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  return 1;
}

extern "C" int AlreadyThere(const char *token, char **tokens, int count) {
  if (token == nullptr || tokens == nullptr) return 0;
  for (int i = 0; i < count; ++i)
    if (tokens[i] != nullptr && std::strcmp(tokens[i], token) == 0) return 1;
  return 0;
}

extern "C" int CheckTokenIsAlphabetic(const char *token) {
  if (token == nullptr || *token == '\0') return 0;
  for (; *token != '\0'; ++token) {
    const char c = *token;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  }
  return 1;
}

extern "C" char **GetNameTokens(const char *text, int *count) {
  if (count != nullptr) *count = 0;
  if (text == nullptr || count == nullptr) return nullptr;
  std::vector<std::string> tokens;
  for (std::string &piece : Pieces(text)) {
    // Empty pieces (between the two '*' of a power) and constants (powers,
    // numerators) are no tokens.
    if (piece.empty() || IsIntegerConstant(piece.c_str())) continue;
    bool repeated = false;
    for (const std::string &t : tokens) repeated = repeated || t == piece;
    if (!repeated) tokens.push_back(std::move(piece));
  }
  if (tokens.empty()) return nullptr;

  auto **list = static_cast<char **>(std::calloc(tokens.size(), sizeof(char *)));
  if (list == nullptr) MemoryError("GetNameTokens");
  for (size_t i = 0; i < tokens.size(); ++i) {
    list[i] = qor::units::HeapCopy(tokens[i]);
    if (list[i] == nullptr) {
      FreeTokenStorage(list, static_cast<int>(i));
      MemoryError("GetNameTokens");
    }
  }
  *count = static_cast<int>(tokens.size());
  return list;
}

extern "C" void FreeTokenStorage(char **tokens, int count) {
  if (tokens == nullptr) return;
  for (int i = 0; i < count; ++i) std::free(tokens[i]);
  std::free(tokens);
}
