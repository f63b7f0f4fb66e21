// The two hidden-value envelopes, "$0" (80-byte pieces) and "$1" (24-byte
// pieces): key set-up, piece enciphering in 64-bit cipher feedback with a random
// first block, hexadecimal, and the text routines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "hidden_cipher.h"
#include "hidden_keys.h"
#include "runtime/messages.h"

namespace {

// Rounds used when expanding the key of either envelope.
constexpr unsigned kRounds = 10;

// Per-envelope state: BuildKey fills the schedule and initial block on first use, and
// QorHiddenForgetKeys clears them. A random block leads each piece, so plainBytes become
// plainBytes + 8. "$0" pieces are therefore 88 bytes (176 hex digits) and "$1" pieces 32 bytes (64
// digits).
struct Envelope {
  const char *prefix;
  unsigned plainBytes;  // per piece
  bool built = false;
  unsigned char schedule[HYD_SCHEDULE_BYTES] = {};
  unsigned char initial[HYD_BLOCK] = {};
  // Length check: the largest enciphered byte count accepted so far.
  unsigned checked = 0;

  unsigned cipherBytes() const { return plainBytes + HYD_BLOCK; }
  unsigned hexChars() const { return 2 * cipherBytes(); }
};

// Index 0 is "$0" and index 1 is "$1". The chunk functions below fix their block counts at 10 and
// 3, matching 80 / 8 and 24 / 8.
Envelope envelopes[2] = {{"$0", 80}, {"$1", 24}};

// A private generator with the 15-bit behaviour of the classic C library one,
// so that hidden values never disturb the process's rand() sequence.
unsigned randomState = 1;
// Linear congruential step; the top 15 bits of the state give 0..32767.
int NextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7FFF);
}
// Maps 0..32767 onto 32..126, the printable ASCII range: 0 gives 32, and 32767 gives 94 + 32 =
// 126.
unsigned char RandomPrintable() {
  return static_cast<unsigned char>(static_cast<int>(NextRandom() / 32767.0 * 94 + 32));
}

// Accepts either case; -1 marks any character that is not hexadecimal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Places each byte at its recorded position, so out is fully written only when the n entries cover
// positions 0..n-1.
void Assemble(const qor::hidden::ScatteredByte *bytes, int n, unsigned char *out) {
  for (int i = 0; i < n; ++i) out[bytes[i].position] = bytes[i].value;
}

// Requires exactly 2n digits, so a 32-digit key field fills 16 bytes and a 16-digit initial field
// fills 8. Any bad digit refuses the field.
bool ParseHexField(const std::string &field, unsigned char *out, size_t n) {
  if (field.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(field[2 * i]), lo = HexDigit(field[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// The setting is either the four fields themselves (key "$0", initial value
// "$0", key "$1", initial value "$1": 32, 16, 32 and 16 hexadecimal digits,
// separated by blanks, commas or colons) or the path of a file holding them.
bool KeysFromSetting(const char *setting, int which, unsigned char *key, unsigned char *initial) {
  std::string text(setting);
  // Text made only of hexadecimal digits and separators is taken as the fields themselves.
  // Anything else is opened as a file and read whole, so a path written only in such characters
  // would be misread as fields.
  const bool inline_fields =
      text.find_first_not_of("0123456789abcdefABCDEF \t\r\n,:") == std::string::npos;
  if (!inline_fields) {
    std::ifstream file(text);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::string fields[4];
  int count = 0;
  std::string current;
  // The appended blank flushes the last field. Runs of separators yield no empty fields, and a
  // fifth field is refused at once.
  for (char c : text + " ") {
    if (std::strchr(" \t\r\n,:", c) != nullptr) {
      if (!current.empty()) {
        if (count == 4) return false;
        fields[count++] = current;
        current.clear();
      }
    } else {
      current += c;
    }
  }
  if (count != 4) return false;
  unsigned char keys[2][16];
  unsigned char initials[2][HYD_BLOCK];
  // All four fields are validated although only one envelope's pair is copied out, so a bad "$1"
  // field also refuses "$0".
  for (int e = 0; e < 2; ++e) {
    if (!ParseHexField(fields[2 * e], keys[e], 16) ||
        !ParseHexField(fields[2 * e + 1], initials[e], HYD_BLOCK))
      return false;
  }
  std::memcpy(key, keys[which], 16);
  std::memcpy(initial, initials[which], HYD_BLOCK);
  return true;
}

// Builds the schedule once per envelope and caches it. A refused setting leaves built false, so
// every later call reads the setting again and prints the message again.
const unsigned char *BuildKey(int which) {
  Envelope &env = envelopes[which];
  if (env.built) return env.schedule;
  unsigned char key[16] = {};
  const char *setting = std::getenv("QOR_HIDDEN_KEYS");
  if (setting != nullptr) {
    if (!KeysFromSetting(setting, which, key, env.initial)) {
      qorfprintf(stderr,
                 "\nHidden values: the setting QOR_HIDDEN_KEYS is malformed or its file is "
                 "unreadable (expected four hexadecimal fields of 32, 16, 32 and 16 digits). "
                 "Hidden values cannot be read or written.\n");
      return nullptr;
    }
  } else {
    using namespace qor::hidden;
    Assemble(which == 0 ? kKey0 : kKey1, 16, key);
    Assemble(which == 0 ? kInitial0 : kInitial1, HYD_BLOCK, env.initial);
  }
  // Seeds the random leading blocks from the time of this build; building the other envelope later
  // reseeds.
  randomState = static_cast<unsigned>(std::time(nullptr));
  hydmaketables();
  std::memset(env.schedule, 0, sizeof env.schedule);
  // The 16-byte key goes in as two 8-byte halves with the strengthened flag set; the local copy of
  // the key is then wiped.
  hydexpandkey(key, key + 8, kRounds, 1, env.schedule);
  std::memset(static_cast<void *>(key), 0, sizeof key);
  env.built = true;
  return env.schedule;
}

// Cipher feedback decryption: each block's keystream is the encryption of the previous enciphered
// block. The first 8 enciphered bytes are the random block, so they only seed reg and give no
// plaintext. Blocks 1..blocks each yield 8 plaintext bytes, so the starting content of reg has no
// effect on the result.
void DecipherPiece(const unsigned char *schedule, unsigned blocks, unsigned char *plain,
                   const unsigned char *enciphered, unsigned char *reg) {
  unsigned char stream[HYD_BLOCK];
  hydencryptblock(reg, schedule, stream);  // discarded: the first block is random
  std::memcpy(reg, enciphered, HYD_BLOCK);
  for (unsigned b = 0; b < blocks; ++b) {
    const unsigned char *in = enciphered + HYD_BLOCK * (b + 1);
    hydencryptblock(reg, schedule, stream);
    std::memcpy(reg, in, HYD_BLOCK);
    for (int i = 0; i < HYD_BLOCK; ++i) plain[HYD_BLOCK * b + i] = in[i] ^ stream[i];
  }
}

// Mirror of DecipherPiece. The first output block is a random printable block masked by the
// encryption of the starting reg. Each following block is plaintext XOR the encryption of the
// previous output block, which then becomes the next reg.
void EncipherPiece(const unsigned char *schedule, unsigned blocks, unsigned char *enciphered,
                   const unsigned char *plain, unsigned char *reg) {
  unsigned char stream[HYD_BLOCK];
  hydencryptblock(reg, schedule, stream);
  for (int i = 0; i < HYD_BLOCK; ++i) enciphered[i] = RandomPrintable() ^ stream[i];
  std::memcpy(reg, enciphered, HYD_BLOCK);
  for (unsigned b = 0; b < blocks; ++b) {
    unsigned char *out = enciphered + HYD_BLOCK * (b + 1);
    hydencryptblock(reg, schedule, stream);
    for (int i = 0; i < HYD_BLOCK; ++i) out[i] = plain[HYD_BLOCK * b + i] ^ stream[i];
    std::memcpy(reg, out, HYD_BLOCK);
  }
}

// Makes *buffer hold at least `needed` characters plus the terminator.
char *Reserve(char *buffer, unsigned *capacity, unsigned needed, bool zeroed) {
  // Keeps the buffer when its capacity already suffices. Otherwise it allocates needed + 1 bytes,
  // frees the old buffer and records needed as the new capacity, so callers must keep the returned
  // pointer.
  if (buffer != nullptr && *capacity >= needed) return buffer;
  char *fresh = static_cast<char *>(zeroed ? std::calloc(needed + 1, 1) : std::malloc(needed + 1));
  if (fresh == nullptr) MemoryError("hidden values");
  std::free(buffer);
  *capacity = needed;
  return fresh;
}

// Deciphers every whole piece after the two-character prefix and joins their plaintexts, each cut
// at its first zero byte. A text carrying the other envelope's prefix is handed to the other
// routine, so either entry point reads both envelopes.
char *Decipher(int which, char *buffer, unsigned *capacity, const char *text) {
  if (text == nullptr) return nullptr;
  const int other = 1 - which;
  if (std::strncmp(text, envelopes[other].prefix, 2) == 0)
    return which == 0 ? qohydfdts(buffer, capacity, text) : qorhydfdts(buffer, capacity, text);
  if (std::strncmp(text, envelopes[which].prefix, 2) != 0) return nullptr;
  Envelope &env = envelopes[which];
  const char *hex = text + 2;
  const size_t length = std::strlen(hex);
  for (size_t i = 0; i < length; ++i)
    if (HexDigit(hex[i]) < 0) return nullptr;  // not an envelope at all
  // A length beyond the largest one accepted so far must split into whole pieces. For example,
  // "$1" accepts 128 digits (two pieces of 64) but refuses 100.
  if (length > env.checked) {
    if (length % 2 != 0 || length % env.hexChars() != 0 || length / 2 > 0xFFFFFFFFu)
      return nullptr;
    env.checked = static_cast<unsigned>(length / 2);
  }
  const unsigned char *schedule = BuildKey(which);
  if (schedule == nullptr) return nullptr;
  buffer = Reserve(buffer, capacity, env.checked, true);
  // Terminated up front so that a text with no whole piece yields an empty string.
  buffer[0] = '\0';
  size_t used = 0;
  const unsigned blocks = env.plainBytes / HYD_BLOCK;
  unsigned char enciphered[88];
  unsigned char plain[80];
  // Only whole pieces are read, and each is independent, so reg starts afresh for every piece.
  for (size_t at = 0; at + env.hexChars() <= length; at += env.hexChars()) {
    std::string piece(hex + at, env.hexChars());
    hydfromhex(enciphered, piece.c_str());
    unsigned char reg[HYD_BLOCK];
    std::memcpy(reg, env.initial, HYD_BLOCK);
    DecipherPiece(schedule, blocks, plain, enciphered, reg);
    // A piece shorter than plainBytes was zero-padded when enciphered, so strnlen recovers its
    // length. For example, a 30-character "$1" text yields 24 bytes, then 6.
    const size_t n = strnlen(reinterpret_cast<const char *>(plain), env.plainBytes);
    std::memcpy(buffer + used, plain, n);  // used + n <= checked: each piece shrinks by 8
    used += n;
    buffer[used] = '\0';
    // Wipes the plaintext copy before the next piece or the return.
    std::memset(plain, 0, sizeof plain);
  }
  return buffer;
}

// Splits the text into pieces of plainBytes and zero-pads the last one. It writes the prefix, then
// each enciphered piece in hexadecimal.
char *Encipher(int which, char *buffer, unsigned *capacity, const char *text) {
  if (text == nullptr) return nullptr;
  const unsigned char *schedule = BuildKey(which);
  if (schedule == nullptr) return nullptr;
  const Envelope &env = envelopes[which];
  const size_t length = std::strlen(text);
  // An empty text still produces one all-zero piece. Example for "$1": 30 characters give (30 +
  // 23) / 24 = 2 pieces, and needed = 2 * 64 + 2 = 130 characters.
  const size_t pieces = length <= env.plainBytes ? 1 : (length + env.plainBytes - 1) / env.plainBytes;
  const size_t needed = pieces * env.hexChars() + 2;
  if (needed >= 0xFFFFFFFFu) return nullptr;
  buffer = Reserve(buffer, capacity, static_cast<unsigned>(needed), false);
  std::strcpy(buffer, env.prefix);
  const unsigned blocks = env.plainBytes / HYD_BLOCK;
  unsigned char plain[80];
  unsigned char enciphered[88];
  for (size_t p = 0; p < pieces; ++p) {
    std::memset(plain, 0, sizeof plain);
    const size_t start = p * env.plainBytes;
    const size_t n = length > start ? std::min<size_t>(env.plainBytes, length - start) : 0;
    std::memcpy(plain, text + start, n);
    unsigned char reg[HYD_BLOCK];
    // The starting register is random, with its first byte set to the text's last character. It
    // only masks the random leading block, which decipherment discards.
    for (unsigned char &r : reg) r = RandomPrintable();
    if (length > 0) reg[0] = static_cast<unsigned char>(text[length - 1]);
    EncipherPiece(schedule, blocks, enciphered, plain, reg);
    // Each piece writes 2 * cipherBytes digits plus a terminator, and the next piece starts on
    // that terminator.
    hydtohex(buffer + 2 + p * env.hexChars(), enciphered, env.cipherBytes());
  }
  std::memset(plain, 0, sizeof plain);
  return buffer;
}

}  // namespace

// Both return NULL while the key setting is refused; the chunk functions then leave their outputs
// untouched.
extern "C" const unsigned char *hydkey0(void) { return BuildKey(0); }
extern "C" const unsigned char *hydkey1(void) { return BuildKey(1); }

extern "C" void hyddecipherchunk0(unsigned char *plain, const unsigned char *enciphered,
                                  unsigned char *reg) {
  if (const unsigned char *k = hydkey0()) DecipherPiece(k, 10, plain, enciphered, reg);
}
extern "C" void hyddecipherchunk1(unsigned char *plain, const unsigned char *enciphered,
                                  unsigned char *reg) {
  if (const unsigned char *k = hydkey1()) DecipherPiece(k, 3, plain, enciphered, reg);
}
extern "C" void hydencipherchunk0(unsigned char *enciphered, const unsigned char *plain,
                                  unsigned char *reg) {
  if (const unsigned char *k = hydkey0()) EncipherPiece(k, 10, enciphered, plain, reg);
}
extern "C" void hydencipherchunk1(unsigned char *enciphered, const unsigned char *plain,
                                  unsigned char *reg) {
  if (const unsigned char *k = hydkey1()) EncipherPiece(k, 3, enciphered, plain, reg);
}

extern "C" void hydfromhex(unsigned char *bytes, const char *hex) {
  // Stops before an unpaired last digit, and a non-hexadecimal digit counts as 0. bytes needs room
  // for half the string's length.
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    *bytes++ = static_cast<unsigned char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
  }
}

// text needs room for 2n + 1 characters; when n is 0 it is only terminated.
extern "C" void hydtohex(char *text, const unsigned char *bytes, unsigned n) {
  static const char digits[] = "0123456789abcdef";
  text[0] = '\0';
  for (unsigned i = 0; i < n; ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 0xF];
  }
  text[2 * n] = '\0';
}

// A NULL capacity refuses the call before any buffer is touched.
extern "C" char *qorhydfdts(char *buffer, unsigned *capacity, const char *text) {
  return capacity != nullptr ? Decipher(0, buffer, capacity, text) : nullptr;
}
extern "C" char *qohydfdts(char *buffer, unsigned *capacity, const char *text) {
  return capacity != nullptr ? Decipher(1, buffer, capacity, text) : nullptr;
}
extern "C" char *qorhydfets(char *buffer, unsigned *capacity, const char *text) {
  return capacity != nullptr ? Encipher(0, buffer, capacity, text) : nullptr;
}
extern "C" char *qohydfets(char *buffer, unsigned *capacity, const char *text) {
  return capacity != nullptr ? Encipher(1, buffer, capacity, text) : nullptr;
}

extern "C" void QorHiddenForgetKeys(void) {
  // The random generator's state is kept; only keys, initial blocks and length checks are reset.
  for (Envelope &env : envelopes) {
    std::memset(env.schedule, 0, sizeof env.schedule);
    std::memset(env.initial, 0, sizeof env.initial);
    env.built = false;
    env.checked = 0;
  }
}
