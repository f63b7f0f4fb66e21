// Hidden values: the SAFER SK-128 block cipher against published test vectors,
// round trips of both envelopes with their lengths, and the process's rand()
// sequence left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/capture.h"
#include "expressions/hidden/hidden_cipher.h"

namespace {

struct Buffer {
  char *data = nullptr;
  unsigned capacity = 0;
  ~Buffer() { std::free(data); }
};

std::string Encipher(int envelope, const std::string &text) {
  Buffer b;
  char *r = envelope == 0 ? qorhydfets(b.data, &b.capacity, text.c_str())
                          : qohydfets(b.data, &b.capacity, text.c_str());
  EXPECT_NE(r, nullptr);
  b.data = r;
  return r ? std::string(r) : std::string();
}

bool Decipher(int envelope, const std::string &text, std::string *out) {
  Buffer b;
  char *r = envelope == 0 ? qorhydfdts(b.data, &b.capacity, text.c_str())
                          : qohydfdts(b.data, &b.capacity, text.c_str());
  if (r == nullptr) return false;
  b.data = r;
  *out = r;
  return true;
}

// The envelopes' keys and the longest envelope checked so far are the
// process's own: each test starts from none and leaves none, with the keys
// from their built-in source.
struct HiddenEnvelopes : ::testing::Test {
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
  static void Forget() {
    unsetenv("QOR_HIDDEN_KEYS");
    QorHiddenForgetKeys();
  }
};

// Published SAFER SK-128 vectors (10 rounds, plain text 01..08), also checked
// against an independent implementation.
TEST(SaferSk128, MatchesPublishedVectorsAndDecryptionInverts) {
  const struct {
    unsigned char key[16];
    unsigned char cipher[8];
  } rows[] = {
      {{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1},
       {0x41, 0x4c, 0x54, 0x5a, 0xb6, 0x99, 0x4a, 0xf7}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0},
       {0xff, 0x78, 0x11, 0xe4, 0xb3, 0xa7, 0x2e, 0x71}},
  };
  const unsigned char plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  hydmaketables();
  for (const auto &row : rows) {
    unsigned char schedule[HYD_SCHEDULE_BYTES] = {};
    hydexpandkey(row.key, row.key + 8, 10, 1, schedule);
    unsigned char out[8], back[8];
    hydencryptblock(plain, schedule, out);
    EXPECT_EQ(std::memcmp(out, row.cipher, 8), 0);
    hyddecryptblock(out, schedule, back);
    EXPECT_EQ(std::memcmp(back, plain, 8), 0);
  }
}

TEST_F(HiddenEnvelopes, RoundTripWithThePieceLengths) {
  // "$0": 80 characters per piece (176 hex digits), "$1": 24 per piece (64).
  const struct {
    size_t n;
    size_t length0;
    size_t length1;
  } rows[] = {{0, 178, 66},  {1, 178, 66},  {23, 178, 66},  {24, 178, 66},
              {25, 178, 130}, {79, 178, 258}, {80, 178, 258}, {81, 354, 258}};
  for (const auto &row : rows) {
    std::string text;
    for (size_t i = 0; i < row.n; ++i) text += static_cast<char>('a' + i % 26);
    for (int envelope = 0; envelope < 2; ++envelope) {
      const std::string sealed = Encipher(envelope, text);
      EXPECT_EQ(sealed.size(), envelope == 0 ? row.length0 : row.length1) << row.n;
      EXPECT_EQ(sealed.substr(0, 2), envelope == 0 ? "$0" : "$1");
      // Either routine reads either envelope.
      for (int reader = 0; reader < 2; ++reader) {
        std::string opened;
        ASSERT_TRUE(Decipher(reader, sealed, &opened)) << row.n;
        EXPECT_EQ(opened, text);
      }
    }
  }
}

TEST_F(HiddenEnvelopes, EncipheringTwiceGivesDifferentEnvelopes) {
  const std::string a = Encipher(0, "h1 4.25"), b = Encipher(0, "h1 4.25");
  EXPECT_NE(a, b);
  std::string x, y;
  ASSERT_TRUE(Decipher(0, a, &x));
  ASSERT_TRUE(Decipher(0, b, &y));
  EXPECT_EQ(x, "h1 4.25");
  EXPECT_EQ(y, "h1 4.25");
}

TEST_F(HiddenEnvelopes, RefusesWhatIsNoEnvelope) {
  std::string out;
  EXPECT_FALSE(Decipher(0, "plain", &out));
  EXPECT_FALSE(Decipher(1, "$2abcd", &out));
  EXPECT_FALSE(Decipher(0, "$0" + std::string(175, 'a'), &out));  // odd on first sight
  EXPECT_FALSE(Decipher(1, "$1" + std::string(62, 'a'), &out));    // not whole pieces
  EXPECT_FALSE(Decipher(0, "$0" + std::string(176, 'z'), &out));   // not hexadecimal
  ASSERT_TRUE(Decipher(0, "$0", &out));
  EXPECT_EQ(out, "");
}

TEST_F(HiddenEnvelopes, LeaveTheProcessRandomSequenceAlone) {
  std::srand(7);
  const int expected = std::rand();
  std::srand(7);
  QorHiddenForgetKeys();  // key set-up seeds the private generator
  for (int i = 0; i < 3; ++i) {
    std::string opened;
    ASSERT_TRUE(Decipher(i % 2, Encipher(i % 2, "text " + std::to_string(i)), &opened));
  }
  EXPECT_EQ(std::rand(), expected);
}

TEST_F(HiddenEnvelopes, KeysComeFromTheSettingWhenGiven) {
  const std::string sealed = Encipher(0, "secret 1");
  setenv("QOR_HIDDEN_KEYS",
         "00112233445566778899aabbccddeeff 0011223344556677 "
         "ffeeddccbbaa99887766554433221100 7766554433221100",
         1);
  QorHiddenForgetKeys();
  std::string opened;
  ASSERT_TRUE(Decipher(0, sealed, &opened));
  EXPECT_NE(opened, "secret 1");  // other keys, other text
  const std::string mine = Encipher(1, "own keys");
  ASSERT_TRUE(Decipher(1, mine, &opened));
  EXPECT_EQ(opened, "own keys");

  qortest::CaptureMessages capture;
  setenv("QOR_HIDDEN_KEYS", "0011", 1);
  QorHiddenForgetKeys();
  EXPECT_FALSE(Decipher(0, sealed, &opened));
  EXPECT_NE(capture.err().find("QOR_HIDDEN_KEYS is malformed"), std::string::npos);
  EXPECT_EQ(capture.err().find("0011"), std::string::npos);
  unsetenv("QOR_HIDDEN_KEYS");
  QorHiddenForgetKeys();
}

}  // namespace
