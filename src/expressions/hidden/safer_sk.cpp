// SAFER SK block cipher: exponent/logarithm tables over GF(257), the
// strengthened key schedule and one-block encryption and decryption.
#include "hidden_cipher.h"

namespace {

// Entry i holds 45 to the power i mod 257, cut to a byte: entry 0 is 1, entry 1 is 45, and entry 2
// is 2025 mod 257 = 226.
unsigned char expTable[256];
// The inverse of expTable, so Log(Exp(x)) == x. Both tables stay all zero until hydmaketables
// runs, so it must run before any key expansion or block call.
unsigned char logTable[256];

// Rotates left by n, for n from 1 to 7. For example, Rol(129, 5) is 48.
inline unsigned char Rol(unsigned char x, int n) {
  return static_cast<unsigned char>((x << n) | (x >> (8 - n)));
}
inline unsigned char Exp(unsigned char x) { return expTable[x]; }
inline unsigned char Log(unsigned char x) { return logTable[x]; }

// Two-point pseudo-Hadamard transform and its inverse.
inline void Pht(unsigned char &x, unsigned char &y) {
  // Leaves (2x + y, x + y) mod 256: x = 3, y = 4 become x = 10, y = 7. Ipht undoes the two steps
  // in reverse order and gives back 3 and 4.
  y = static_cast<unsigned char>(y + x);
  x = static_cast<unsigned char>(x + y);
}
inline void Ipht(unsigned char &x, unsigned char &y) {
  x = static_cast<unsigned char>(x - y);
  y = static_cast<unsigned char>(y - x);
}

}  // namespace

// Walks the powers once, storing each one in expTable and its exponent under it in logTable.
// Because 256 becomes byte 0, logTable[0] receives the exponent of 256.
extern "C" void hydmaketables(void) {
  unsigned power = 1;
  for (unsigned i = 0; i < 256; ++i) {
    expTable[i] = static_cast<unsigned char>(power & 0xFF);  // 256 is stored as 0
    logTable[expTable[i]] = static_cast<unsigned char>(i);
    power = power * 45 % 257;
  }
}

extern "C" void hydexpandkey(const unsigned char *firstHalf, const unsigned char *secondHalf,
                             unsigned rounds, int strengthened, unsigned char *schedule) {
  // The schedule is the clamped round count followed by 1 + 2 * rounds subkeys of HYD_BLOCK bytes
  // each, so the caller's buffer must hold that many bytes.
  if (rounds > HYD_MAX_ROUNDS) rounds = HYD_MAX_ROUNDS;
  unsigned char *k = schedule;
  *k++ = static_cast<unsigned char>(rounds);
  // The extra last byte of each register holds the XOR of the others, so the strengthened
  // selection has one more byte to rotate through.
  unsigned char a[HYD_BLOCK + 1] = {};
  unsigned char b[HYD_BLOCK + 1] = {};
  for (int j = 0; j < HYD_BLOCK; ++j) {
    a[j] = Rol(firstHalf[j], 5);
    a[HYD_BLOCK] ^= a[j];
    b[j] = secondHalf[j];
    b[HYD_BLOCK] ^= b[j];
    *k++ = secondHalf[j];
  }
  // Each round rotates every register byte by 6, including the parity byte, and then emits one
  // subkey from a and one from b.
  for (unsigned i = 1; i <= rounds; ++i) {
    for (int j = 0; j < HYD_BLOCK + 1; ++j) {
      a[j] = Rol(a[j], 6);
      b[j] = Rol(b[j], 6);
    }
    for (unsigned j = 0; j < HYD_BLOCK; ++j) {
      // When strengthened, round i starts at register byte 2i - 1 for a (2i for b) and wraps
      // modulo HYD_BLOCK + 1. Otherwise bytes are taken in place. For round 1, j = 0, the bias
      // comes from index 19, passed through expTable twice.
      const unsigned r = strengthened ? (j + 2 * i - 1) % (HYD_BLOCK + 1) : j;
      *k++ = static_cast<unsigned char>(a[r] + expTable[expTable[(18 * i + j + 1) & 0xFF]]);
    }
    for (unsigned j = 0; j < HYD_BLOCK; ++j) {
      const unsigned r = strengthened ? (j + 2 * i) % (HYD_BLOCK + 1) : j;
      *k++ = static_cast<unsigned char>(b[r] + expTable[expTable[(18 * i + j + 10) & 0xFF]]);
    }
  }
  // The registers held key material: leave none of it on the stack.
  for (int j = 0; j < HYD_BLOCK + 1; ++j) {
    // Writing through volatile keeps the compiler from dropping stores to arrays that are not read
    // afterwards.
    static_cast<volatile unsigned char *>(a)[j] = 0;
    static_cast<volatile unsigned char *>(b)[j] = 0;
  }
}

extern "C" void hydencryptblock(const unsigned char *in, const unsigned char *schedule,
                                unsigned char *out) {
  unsigned char a = in[0], b = in[1], c = in[2], d = in[3];
  unsigned char e = in[4], f = in[5], g = in[6], h = in[7];
  // Clamped as in hydexpandkey, so the round count matches the number of subkeys the schedule can
  // hold.
  unsigned rounds = schedule[0] > HYD_MAX_ROUNDS ? static_cast<unsigned>(HYD_MAX_ROUNDS) : schedule[0];
  const unsigned char *k = schedule + 1;
  auto add = [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x + y); };
  while (rounds--) {
    // Bytes 0, 3, 4 and 7 take the first subkey by XOR and then go through Exp. The others take it
    // by addition and go through Log. The second subkey is then applied with the opposite
    // operation.
    a ^= k[0]; b = add(b, k[1]); c = add(c, k[2]); d ^= k[3];
    e ^= k[4]; f = add(f, k[5]); g = add(g, k[6]); h ^= k[7];
    a = add(Exp(a), k[8]); b = Log(b) ^ k[9]; c = Log(c) ^ k[10]; d = add(Exp(d), k[11]);
    e = add(Exp(e), k[12]); f = Log(f) ^ k[13]; g = Log(g) ^ k[14]; h = add(Exp(h), k[15]);
    k += 16;
    // Three layers of PHT pairs follow, and the swap below reorders the bytes to a, e, b, f, c, g,
    // d, h.
    Pht(a, b); Pht(c, d); Pht(e, f); Pht(g, h);
    Pht(a, c); Pht(e, g); Pht(b, d); Pht(f, h);
    Pht(a, e); Pht(b, f); Pht(c, g); Pht(d, h);
    unsigned char t = b; b = e; e = c; c = t;
    t = d; d = f; f = g; g = t;
  }
  // The output transform mixes in the last subkey the same way as each round's first half.
  a ^= k[0]; b = add(b, k[1]); c = add(c, k[2]); d ^= k[3];
  e ^= k[4]; f = add(f, k[5]); g = add(g, k[6]); h ^= k[7];
  out[0] = a; out[1] = b; out[2] = c; out[3] = d;
  out[4] = e; out[5] = f; out[6] = g; out[7] = h;
}

extern "C" void hyddecryptblock(const unsigned char *in, const unsigned char *schedule,
                                unsigned char *out) {
  unsigned char a = in[0], b = in[1], c = in[2], d = in[3];
  unsigned char e = in[4], f = in[5], g = in[6], h = in[7];
  unsigned rounds = schedule[0] > HYD_MAX_ROUNDS ? static_cast<unsigned>(HYD_MAX_ROUNDS) : schedule[0];
  // k starts at the output subkey and steps back 16 bytes per round, so the subkeys are read in
  // reverse.
  const unsigned char *k = schedule + 1 + HYD_BLOCK * 2 * rounds;  // the final subkey
  auto sub = [](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x - y); };
  a ^= k[0]; b = sub(b, k[1]); c = sub(c, k[2]); d ^= k[3];
  e ^= k[4]; f = sub(f, k[5]); g = sub(g, k[6]); h ^= k[7];
  while (rounds--) {
    k -= 16;
    // Undoes the encryption's reordering before the PHT layers are inverted in reverse order.
    unsigned char t = e; e = b; b = c; c = t;
    t = f; f = d; d = g; g = t;
    Ipht(a, e); Ipht(b, f); Ipht(c, g); Ipht(d, h);
    Ipht(a, c); Ipht(e, g); Ipht(b, d); Ipht(f, h);
    Ipht(a, b); Ipht(c, d); Ipht(e, f); Ipht(g, h);
    a = sub(a, k[8]); b ^= k[9]; c ^= k[10]; d = sub(d, k[11]);
    e = sub(e, k[12]); f ^= k[13]; g ^= k[14]; h = sub(h, k[15]);
    // Log undoes Exp and Exp undoes Log, so each byte's operations are inverted in reverse order.
    a = Log(a) ^ k[0]; b = sub(Exp(b), k[1]); c = sub(Exp(c), k[2]); d = Log(d) ^ k[3];
    e = Log(e) ^ k[4]; f = sub(Exp(f), k[5]); g = sub(Exp(g), k[6]); h = Log(h) ^ k[7];
  }
  out[0] = a; out[1] = b; out[2] = c; out[3] = d;
  out[4] = e; out[5] = f; out[6] = g; out[7] = h;
}
