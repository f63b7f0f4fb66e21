// Which records of a list were handed out for writing since the list's
// snapshot was taken or last put back. Every record not named here still
// equals its snapshot, so putting the snapshot back copies only the named
// ones: a Jacobian column that re-runs a few volumes and paths puts back a
// few records instead of the whole list.
//
// A record is noted when a mutable reference to it is handed out, which
// covers every write; handing out the whole list notes everything. An index
// beyond the list as it was at the last save notes everything too (a list
// that grew is not restored anyway).
#ifndef QOR_TPF_WRITTEN_RECORDS_H
#define QOR_TPF_WRITTEN_RECORDS_H

#include <cstddef>
#include <vector>

namespace tpf {

class WrittenRecords {
 public:
  void Note(int index) {
    if (static_cast<size_t>(index) >= marks_.size()) {
      all_ = true;
      return;
    }
    if (marks_[static_cast<size_t>(index)] != 0) return;
    marks_[static_cast<size_t>(index)] = 1;
    written_.push_back(index);  // never beyond its reserve: each index once
  }
  void NoteAll() { all_ = true; }

  bool All() const { return all_; }
  const std::vector<int> &Written() const { return written_; }

  // Nothing written, for a list of `count` records (after a save or a
  // restore). Throws std::bad_alloc only when the list grew.
  void Clear(size_t count) {
    for (int index : written_) marks_[static_cast<size_t>(index)] = 0;
    written_.clear();
    if (marks_.size() != count) {
      marks_.assign(count, 0);
      written_.reserve(count);
    }
    all_ = false;
  }

 private:
  std::vector<unsigned char> marks_;
  std::vector<int> written_;
  bool all_ = true;  // before the first save nothing is known
};

}  // namespace tpf

#endif
