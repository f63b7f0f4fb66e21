// Reading a numbered Jacobian file back as its layout prescribes: the header
// line, matrices of one line per row printed with "%25.14e " between values,
// and the free values, every line checked for its exact printing.
#ifndef QOR_TEST_JACOBIAN_FILE_READER_H
#define QOR_TEST_JACOBIAN_FILE_READER_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qortest {

using Rows = std::vector<std::vector<double>>;

inline std::vector<std::string> ReadLines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string Format(const char *format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// A file read as the layout prescribes, every line checked for its exact
// printing.
class JacobianFile {
 public:
  explicit JacobianFile(const std::string &path) : lines_(ReadLines(path)) {}
  size_t size() const { return lines_.size(); }
  const std::string &line(size_t i) const { return lines_.at(i); }

  // The next `rows` lines as a matrix of `columns` values, each line equal to
  // its values printed with "%25.14e " between and nothing after the last.
  Rows Matrix(int rows, int columns) {
    Rows m;
    for (int r = 0; r < rows; ++r) {
      const std::string &text = Next();
      std::istringstream in(text);
      std::vector<double> row;
      std::string printed;
      for (double v; in >> v;) {
        printed += (row.empty() ? "" : " ") + Format("%25.14e", v);
        row.push_back(v);
      }
      EXPECT_EQ(static_cast<int>(row.size()), columns) << "line " << position_;
      EXPECT_EQ(text, printed) << "line " << position_;
      m.push_back(row);
    }
    return m;
  }
  std::vector<double> Values(int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) {
      const std::string &text = Next();
      v.push_back(std::strtod(text.c_str(), nullptr));
      EXPECT_EQ(text, Format("%25.14e", v.back()));
    }
    return v;
  }
  const std::string &Next() {
    static const std::string kMissing = "<missing line>";
    return position_ < lines_.size() ? lines_[position_++] : kMissing;
  }
  bool AtEnd() const { return position_ == lines_.size(); }

 private:
  std::vector<std::string> lines_;
  size_t position_ = 0;
};

// What "%25.14e" keeps of a value.
inline double Printed(double v) { return std::strtod(Format("%25.14e", v).c_str(), nullptr); }

inline std::vector<double> Printed(const std::vector<double> &values) {
  std::vector<double> out;
  for (double v : values) out.push_back(Printed(v));
  return out;
}

inline std::string Header(int s, int nc, int no, double t) {
  return std::to_string(s) + " " + std::to_string(nc) + " " + std::to_string(no) + " " +
         Format("%25.14le", t);
}

inline void ExpectNear(const Rows &got, const Rows &want, double tol, const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << what;
    for (size_t j = 0; j < want[i].size(); ++j) {
      EXPECT_NEAR(got[i][j], want[i][j], tol) << what << " (" << i << ", " << j << ")";
    }
  }
}

}  // namespace qortest
#endif
