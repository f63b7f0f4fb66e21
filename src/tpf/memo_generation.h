// The generation of the two-phase library's memos. A memo remembers values
// that depend on its keys and on the run's property data alone; it keeps the
// generation it was filled in and empties itself when the generation moved
// on. ForgetMemos moves it on at the end of every run and whenever saturation
// curves are laid out, so no memo serves a value of another run's data.
#ifndef QOR_TPF_MEMO_GENERATION_H
#define QOR_TPF_MEMO_GENERATION_H

namespace tpf {

namespace detail {
extern unsigned memoGeneration;  // never 0: 0 marks a memo never filled
}  // namespace detail

inline unsigned MemoGeneration() { return detail::memoGeneration; }
void ForgetMemos();

}  // namespace tpf

#endif
