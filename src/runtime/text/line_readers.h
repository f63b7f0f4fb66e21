/* Readers of lines from the model's text files: whole lines of any length into
 * a growing heap buffer, fixed-buffer readers that skip empty lines,
 * comments, and the line writers used to wrap long output. (Lines holding
 * hidden values are read by expressions/hidden/hidden_values.h.) */
#ifndef QOR_LINE_READERS_H
#define QOR_LINE_READERS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads one whole line, line feed included, into the heap buffer *buf of *size
 * bytes, growing it as needed. Returns *buf, or NULL at end of file (a last
 * line without a line feed is returned as it is; the next call gives NULL) and
 * after a failed reallocation (*size = 0). */
char *qorfgets(FILE *f, char **buf, unsigned *size);
/* The next line without its line end and leading blanks; lines empty after
 * that are skipped, except that with skipEmpty 0 a line holding only its line
 * end is returned as "". NULL at end of file. */
char *qorfgetsclean(FILE *f, char **buf, unsigned *size, int skipEmpty);
/* Fixed-buffer reader: lines of at most size - 1 characters, line end and
 * leading blanks stripped; returns the first non-empty one (skipEmpty 0: a line
 * holding only its line end gives ""). NULL at end of file or for size < 2. */
char *MyFgets4(char *buf, int size, FILE *f, int skipEmpty);
char *MyFgets(char *buf, int size, FILE *f);
/* MyFgets that sets *lines to the number of lines it read. */
char *MyFgets3(char *buf, int size, int *lines, FILE *f);
/* One line without its line end; an empty line becomes " ". */
char *MyFgets2(char *buf, int size, FILE *f);
/* Skips the lines beginning with '#'; the stream is left at the first other
 * character. */
void IgnoreComment(FILE *f);
/* Writes line and a line feed to f; then line = next when next is not NULL. */
void FlushLine(char *line, FILE *f, const char *next);
/* Appends text to line (whose buffer must hold it) and flushes the line when
 * it is then longer than width. */
void StrCatAndFlushIfNecessary(char *line, const char *text, FILE *f, const char *next,
                               int width);

#ifdef __cplusplus
}

namespace qor {

/* The growing line buffer that qorfgets fills, released with the object. */
struct LineBuffer {
  char *data = nullptr;
  unsigned size = 0;
  LineBuffer() = default;
  LineBuffer(const LineBuffer &) = delete;
  LineBuffer &operator=(const LineBuffer &) = delete;
  ~LineBuffer();
  /* The next line through qorfgets, or nullptr at end of file. */
  char *Read(FILE *f) { return qorfgets(f, &data, &size); }
};

}  // namespace qor
#endif
#endif
