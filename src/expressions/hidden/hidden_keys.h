// Built-in keys and initial values of the two hidden-value envelopes, used when
// the QOR_HIDDEN_KEYS setting is absent so that files written without the
// setting read the same everywhere. Internal to the cipher: include it nowhere
// else. Each value is kept as scattered bytes with the position each byte takes,
// and assembled at run time.
#ifndef QOR_EXPRESSIONS_HIDDEN_KEYS_H
#define QOR_EXPRESSIONS_HIDDEN_KEYS_H

namespace qor::hidden {

struct ScatteredByte {
  unsigned char position;
  unsigned char value;
};

inline constexpr ScatteredByte kKey0[16] = {
    {7, 0x3b}, {12, 0xd1}, {0, 0x8e}, {15, 0x42}, {3, 0x17}, {9, 0xa6}, {5, 0x6c}, {14, 0xf0},
    {1, 0x29}, {10, 0x5d}, {6, 0xc3}, {13, 0x04}, {2, 0xe7}, {11, 0x98}, {4, 0x71}, {8, 0xb5}};
inline constexpr ScatteredByte kKey1[16] = {
    {4, 0xc2}, {11, 0x1f}, {15, 0x86}, {0, 0x5a}, {8, 0xe9}, {2, 0x33}, {13, 0x7d}, {6, 0x0b},
    {9, 0xa4}, {1, 0xf6}, {14, 0x28}, {5, 0x91}, {12, 0x4e}, {3, 0xd7}, {10, 0x60}, {7, 0xbc}};
inline constexpr ScatteredByte kInitial0[8] = {{5, 0x9a}, {2, 0x41}, {7, 0xe3}, {0, 0x1c},
                                               {6, 0x58}, {3, 0xb7}, {1, 0x2d}, {4, 0xf5}};
inline constexpr ScatteredByte kInitial1[8] = {{3, 0x6e}, {6, 0x07}, {0, 0xd4}, {4, 0x8b},
                                               {1, 0x35}, {7, 0xca}, {2, 0x79}, {5, 0x12}};

}  // namespace qor::hidden

#endif
