// A model's global-parameter file (<circuit>.gp) with a parameter of every
// kind, for the tests of the store and of what reads through it:
//   a = 2                           integer
//   b = a*3.5 = 7                   real, an expression over a
//   dir (Dir) = "/data"             text
//   f (F) = "${DIR}/t.txt"          text expanding dir: "/data/t.txt"
#ifndef QOR_TEST_GLOBAL_PARAMETERS_FILE_H
#define QOR_TEST_GLOBAL_PARAMETERS_FILE_H

namespace qortest {

inline constexpr char kGlobalParametersFile[] =
    "# integer parameters\n"
    "a A 2 0 10 2\n"
    "# real parameters\n"
    "b B a*3.5 0 100 7 -\n"
    "# text parameters\n"
    "dir Dir /data /data\n"
    "f F ${DIR}/t.txt none\n";

}  // namespace qortest
#endif
