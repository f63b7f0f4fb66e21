// The generation of the process's memos. A memo keeps the generation each
// entry was stored in and answers only in that generation, so moving it on
// empties every memo at once. The two-phase library moves it on at the end
// of every run, whenever saturation curves are laid out and when a test
// redirects a rank's Helmholtz terms: data that changes only at those
// moments need not stand in a memo's key.
#ifndef QOR_RUNTIME_MEMO_GENERATION_H
#define QOR_RUNTIME_MEMO_GENERATION_H

namespace qor {

namespace detail {
extern unsigned memoGeneration;  // never 0: 0 marks an entry never filled
}  // namespace detail

inline unsigned MemoGeneration() { return detail::memoGeneration; }
void ForgetMemos();

}  // namespace qor

#endif
