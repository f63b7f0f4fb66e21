// Entry of the hidden-value envelopes: the input read as an envelope by both
// decipherers, by the line reader's "@#" form and by the global-parameter
// title reader; then as the key setting, inline and as the file it names;
// and every text enciphered must decipher to itself.
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "expressions/gp/gp_store.h"
#include "expressions/hidden/hidden_cipher.h"
#include "expressions/hidden/hidden_values.h"
#include "reader_entries_internal.h"
#include "reader_session.h"
#include "runtime/text/line_readers.h"

namespace qorfuzz {

namespace {

// A text routine's heap buffer, as the callers keep one.
struct TextBuffer {
  unsigned capacity = 16;
  char *data = static_cast<char *>(std::calloc(capacity + 1, 1));
  TextBuffer() = default;
  TextBuffer(const TextBuffer &) = delete;
  TextBuffer &operator=(const TextBuffer &) = delete;
  ~TextBuffer() { std::free(data); }
  // Runs a routine on the buffer; its result, or nullptr (buffer kept).
  const char *Apply(char *(*routine)(char *, unsigned *, const char *), const char *text) {
    char *result = routine(data, &capacity, text);
    if (result != nullptr) data = result;
    return result;
  }
};

void ReadAsEnvelope(const std::string &text) {
  for (auto decipher : {&qorhydfdts, &qohydfdts}) {
    TextBuffer buffer;
    (void)buffer.Apply(decipher, text.c_str());
  }
  (void)qorhydgetval(("@#" + text).c_str());
  std::string name(text.size() + 1, '\0'), value(text.size() + 1, '\0');
  (void)DeduceGp_Val3_(text.c_str(), name.data(), value.data());
}

// What either envelope makes of the text deciphers to the text.
void RoundTrip(const std::string &text) {
  const std::string plain = text.c_str();  // up to the first NUL, as the routines see it
  for (int which : {0, 1}) {
    TextBuffer sealed, opened;
    const char *envelope = sealed.Apply(which == 0 ? &qorhydfets : &qohydfets, plain.c_str());
    if (envelope == nullptr) continue;  // no key: refused, as it should be
    const char *back = opened.Apply(which == 0 ? &qorhydfdts : &qohydfdts, envelope);
    if (back == nullptr || plain != back) std::abort();
  }
}

}  // namespace

void FeedHiddenEnvelopes(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string text(reinterpret_cast<const char *>(data), size);
  const std::string keys = WriteInput("hidden.keys", data, size);
  run([&] {
    QorHiddenForgetKeys();
    ReadAsEnvelope(text);
    RoundTrip(text);
  });
  // The key setting: the input itself (up to a NUL), then the file holding it.
  for (const std::string &setting : {std::string(text.c_str()), keys}) {
    run([&] {
      QorHiddenForgetKeys();
      setenv("QOR_HIDDEN_KEYS", setting.c_str(), 1);
      (void)hydkey0();
      (void)hydkey1();
      ReadAsEnvelope(text);
      RoundTrip(text);
    });
    unsetenv("QOR_HIDDEN_KEYS");
  }
  QorHiddenForgetKeys();
}

}  // namespace qorfuzz
