// Where a results file's records lie, from its header and the stream's
// length: R and N as 32-bit integers, the indices of the saved variables when
// N < 0, then records of the time and the saved values. Every offset is
// checked against the length before it is formed, so a header no run writes
// (R and |N| up to 2^31) makes no reader seek or compute past the file.
#ifndef QOR_HOST_RESULTS_LAYOUT_H
#define QOR_HOST_RESULTS_LAYOUT_H

#include <cstdint>
#include <istream>

namespace qorhost {

// R and N from the start of `in`; false when the stream is shorter.
inline bool ReadResultsHeader(std::istream &in, int32_t &records, int32_t &n) {
  int32_t header[2] = {0, 0};
  in.clear();
  in.seekg(0);
  if (!in.read(reinterpret_cast<char *>(header), sizeof header)) return false;
  records = header[0];
  n = header[1];
  return true;
}

class ResultsLayout {
 public:
  ResultsLayout(std::istream &in, int32_t n) {
    in.clear();
    in.seekg(0, std::ios::end);
    length_ = in.tellg();
    // In 64 bits: the saved count reaches 2^31 and a record's bytes 2^34.
    const int64_t saved = n < 0 ? -static_cast<int64_t>(n) : n;
    headerBytes_ = 8 + (n < 0 ? 4 * saved : 0);
    recordBytes_ = 8 * (1 + saved);
  }

  // The time of record `index` (from 0; index R is the full record that
  // trails R subset records), or false if the stream stops short of it.
  bool TimeOf(std::istream &in, int64_t index, double &time) const {
    const int64_t room = length_ - headerBytes_ - 8;  // after a time at the first record
    if (length_ < 0 || room < 0 || index < 0 || index > room / recordBytes_) return false;
    in.clear();
    in.seekg(headerBytes_ + index * recordBytes_);
    return static_cast<bool>(in.read(reinterpret_cast<char *>(&time), sizeof time));
  }

  // Whether the stream holds `records` whole records after the header.
  bool HoldsRecords(int64_t records) const {
    const int64_t room = length_ - headerBytes_;
    return length_ >= 0 && room >= 0 && records >= 0 && records <= room / recordBytes_;
  }

 private:
  int64_t length_ = 0, headerBytes_ = 0, recordBytes_ = 0;
};

}  // namespace qorhost

#endif
