/* The cipher behind hidden parameter values: the SAFER SK-128 block cipher and
 * the two text envelopes "$0" (80-byte pieces) and "$1" (24-byte pieces), each
 * in 64-bit cipher feedback with a random first block, written as lower-case
 * hexadecimal. Internal services with C linkage; none is exported.
 *
 * Text routines take a heap output buffer and its capacity in characters; they
 * may replace the buffer by a larger one (freeing the old one) and return the
 * buffer that holds the result, or NULL when the text is refused (buffer
 * untouched). */
#ifndef QOR_EXPRESSIONS_HIDDEN_CIPHER_H
#define QOR_EXPRESSIONS_HIDDEN_CIPHER_H

#ifdef __cplusplus
extern "C" {
#endif

enum { HYD_BLOCK = 8, HYD_MAX_ROUNDS = 13, HYD_SCHEDULE_BYTES = 1 + HYD_BLOCK * (1 + 2 * HYD_MAX_ROUNDS) };

/* Block cipher. */
void hydmaketables(void);
void hydexpandkey(const unsigned char *firstHalf, const unsigned char *secondHalf,
                  unsigned rounds, int strengthened, unsigned char *schedule);
void hydencryptblock(const unsigned char *in, const unsigned char *schedule, unsigned char *out);
void hyddecryptblock(const unsigned char *in, const unsigned char *schedule, unsigned char *out);

/* Envelope keys: the schedule, built on first use; NULL when the key setting
 * is malformed (after a message). */
const unsigned char *hydkey0(void);
const unsigned char *hydkey1(void);

/* One piece: 88 -> 80 (resp. 32 -> 24) bytes and back; reg holds 8 bytes. */
void hyddecipherchunk0(unsigned char *plain, const unsigned char *enciphered, unsigned char *reg);
void hyddecipherchunk1(unsigned char *plain, const unsigned char *enciphered, unsigned char *reg);
void hydencipherchunk0(unsigned char *enciphered, const unsigned char *plain, unsigned char *reg);
void hydencipherchunk1(unsigned char *enciphered, const unsigned char *plain, unsigned char *reg);

/* Hexadecimal: pairs of digits to bytes; n bytes to "%02x" pairs. */
void hydfromhex(unsigned char *bytes, const char *hex);
void hydtohex(char *text, const unsigned char *bytes, unsigned n);

/* Texts. */
char *qorhydfdts(char *buffer, unsigned *capacity, const char *text);
char *qohydfdts(char *buffer, unsigned *capacity, const char *text);
char *qorhydfets(char *buffer, unsigned *capacity, const char *text);
char *qohydfets(char *buffer, unsigned *capacity, const char *text);

/* Forgets both key schedules and the length checks, so that the next use
 * reads the key setting again (for tests and tools that change it). */
void QorHiddenForgetKeys(void);

#ifdef __cplusplus
}
#endif
#endif
