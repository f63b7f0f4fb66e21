// The expression parser. Tokens are read left to right and the tree grows as
// they come: operands hang at the right end of the tree, an operator is
// inserted on the right spine where precedence puts it, and bracketed parts
// and function arguments are parsed recursively. The recursive parts work on
// views of the caller's text, so deep nesting costs no copies; nesting is
// bounded by QOR_EXPR_MAX_NESTING.
#include "expressions/expr_parser.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/messages.h"
#include "runtime/global_system.h"
#include "expressions/gp/gp_store.h"

namespace {

using qor::TreePtr;
using std::string_view;

constexpr double kPi = 3.141592653589793;

// Character classes of the "C" locale, whatever locale the process runs in.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int ClampToInt(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

void CaretReport(int quiet, const char *message, string_view text, size_t position) {
  if (quiet) return;
  qorfprintf(stderr, "\n\n%s\n%.*s\n%*s^\n\n", message, ClampToInt(text.size()), text.data(),
             ClampToInt(position), "");
}

// True when `name` starts `text` without regard to case and is not followed by
// a character that would continue a name.
bool NameStartsText(string_view text, string_view name) {
  if (name.empty() || name.size() > text.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (ToLower(text[i]) != ToLower(name[i])) return false;
  return name.size() == text.size() || !IsNameChar(text[name.size()]);
}

// The first of the n names that starts the text; -1 when none does.
int MatchName(string_view text, char **names, int n, size_t &length) {
  if (names == nullptr) return -1;
  for (int i = 0; i < n; ++i) {
    if (names[i] == nullptr) continue;
    const string_view name(names[i]);
    if (NameStartsText(text, name)) {
      length = name.size();
      return i;
    }
  }
  return -1;
}

// Numbers: digits, an optional '.' and more digits (at least one digit in all),
// then optionally e, E, d or D, an optional sign and one to three digits.
// Returns the number's length, 0 when the text does not start with one.
size_t ScanNumber(string_view text) {
  size_t i = 0;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponentDigits = 0;
    while (j < text.size() && exponentDigits < 3 && IsDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits == 0) return 0;
    i = j;
  }
  return i;
}

// The value of a scanned number, read in the "C" locale so that a host's
// locale with a decimal comma cannot change it.
double NumberValue(string_view number) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string text(number);
  for (char &c : text)
    if (c == 'd' || c == 'D') c = 'e';
  return strtod_l(text.c_str(), nullptr, cLocale);
}

struct OperatorToken {
  const char *text;
  int kind;
};
// In the order they are tried: two-character forms before their prefixes.
constexpr OperatorToken kOperators[] = {
    {"(", QOR_NODE_OPEN}, {")", QOR_NODE_CLOSE}, {"+", QOR_NODE_ADD}, {"-", QOR_NODE_SUB},
    {"**", QOR_NODE_POW}, {"^", QOR_NODE_POW},   {"*", QOR_NODE_MUL}, {"/", QOR_NODE_DIV},
    {">=", QOR_NODE_GE},  {"<=", QOR_NODE_LE},   {"==", QOR_NODE_EQ}, {"!=", QOR_NODE_NE},
    {"&&", QOR_NODE_AND}, {"||", QOR_NODE_OR},   {">", QOR_NODE_GT},  {"<", QOR_NODE_LT},
    {"!", QOR_NODE_NOT}};

struct Token {
  int kind = QOR_NODE_INVALID;
  int index = -1;
  double value = 0.0;
  size_t length = 0;
};

Token ReadToken(int quiet, string_view rest, int nvars, char **names) {
  Token t;
  // 1. Operators and brackets.
  for (const OperatorToken &op : kOperators) {
    const string_view opText(op.text);
    if (rest.substr(0, opText.size()) == opText) {
      t.kind = op.kind;
      t.length = opText.size();
      return t;
    }
  }
  // 2. A function name followed directly by its opening bracket.
  for (int f = 0; f < QOR_FUNCTION_COUNT; ++f) {
    const string_view name(functions[f]);
    if (rest.size() > name.size() && rest[name.size()] == '(') {
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) same = ToLower(rest[i]) == name[i];
      if (same) {
        t.kind = QOR_NODE_FUNCTION;
        t.index = f;
        t.length = name.size();
        return t;
      }
    }
  }
  // 3. The argument separator.
  if (rest[0] == ',') {
    t.kind = QOR_NODE_COMMA;
    t.length = 1;
    return t;
  }
  // 4. pi.
  if (NameStartsText(rest, "pi")) {
    t.kind = QOR_NODE_CONSTANT;
    t.value = kPi;
    t.length = 2;
    return t;
  }
  // 5. A variable of the caller's list.
  size_t length = 0;
  int found = MatchName(rest, names, nvars, length);
  if (found >= 0) {
    t.kind = QOR_NODE_VARIABLE;
    t.index = found;
    t.length = length;
    return t;
  }
  // 6. A numeric global parameter, frozen in as a constant.
  int count = 0;
  char **parameterNames = GetGlobalParamTokens(&count);
  found = MatchName(rest, parameterNames, count, length);
  if (found >= 0) {
    int valueCount = 0;
    const double *values = GetGlobalParamValues(&valueCount);
    if (values != nullptr && found < valueCount) {
      t.kind = QOR_NODE_CONSTANT;
      t.index = found;
      t.value = values[found];
      t.length = length;
      return t;
    }
  }
  // 7. A number.
  if (const size_t n = ScanNumber(rest); n > 0) {
    t.kind = QOR_NODE_CONSTANT;
    t.value = NumberValue(rest.substr(0, n));
    t.length = n;
    return t;
  }
  // 8. Nothing valid.
  CaretReport(quiet, "Cannot extract a valid token from the string", rest, 0);
  return t;
}

// Precedence levels, lowest first; 0 for anything that is not an operator.
int Level(int kind) {
  switch (kind) {
    case QOR_NODE_OR: return 1;
    case QOR_NODE_AND: return 2;
    case QOR_NODE_EQ: case QOR_NODE_NE: return 3;
    case QOR_NODE_GT: case QOR_NODE_GE: case QOR_NODE_LT: case QOR_NODE_LE: return 4;
    case QOR_NODE_ADD: case QOR_NODE_SUB: return 5;
    case QOR_NODE_MUL: case QOR_NODE_DIV: return 6;
    case QOR_NODE_POW: return 7;
    default: return 0;
  }
}

BinaryTree *Rightmost(BinaryTree *root) {
  while (root->right != nullptr) root = root->right;
  return root;
}

void AttachRight(BinaryTree *parent, BinaryTree *child) {
  parent->right = child;
  child->parent = parent;
}

// Attaches a finished operand (leaf, bracketed part) at the right end of the
// tree; the rightmost node must still want an operand.
bool AttachOperand(BinaryTree *&root, BinaryTree *operand) {
  if (root == nullptr) {
    root = operand;
    operand->parent = nullptr;
    return true;
  }
  BinaryTree *last = Rightmost(root);
  if (!IsArithOp(last->kind) && last->kind != QOR_NODE_FUNCTION) return false;
  AttachRight(last, operand);
  return true;
}

size_t MaxBracketDepth(string_view text) {
  size_t depth = 0, deepest = 0;
  for (char c : text) {
    if (c == '(') deepest = std::max(deepest, ++depth);
    else if (c == ')' && depth > 0) --depth;
  }
  return deepest;
}

long MatchingClose(string_view text, size_t open) {
  long depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return static_cast<long>(i);
  }
  return -1;
}

// End of the argument that starts at `start`: the next ',' outside brackets,
// the end of the text, or -1 for a bracket that does not balance.
long ArgumentEnd(string_view text, size_t start) {
  long depth = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth < 0) return -1;
    else if (text[i] == ',' && depth == 0) return static_cast<long>(i);
  }
  return depth == 0 ? static_cast<long>(text.size()) : -1;
}

class Builder {
 public:
  Builder(int quiet, int nvars, char **names) : quiet_(quiet), nvars_(nvars), names_(names) {}

  // The tree of `text`; null either after a failure (with `failed` set) or for
  // a text that holds no operand at all.
  TreePtr Build(string_view text, int depth, bool &failed) {
    failed = false;
    if (depth > QOR_EXPR_MAX_NESTING) {
      TooDeep(text);
      failed = true;
      return nullptr;
    }
    TreePtr root;
    BinaryTree *lastFunction = nullptr;
    int previousKind = QOR_NODE_INVALID;
    size_t pos = 0;
    auto fail = [&]() {
      failed = true;
      return TreePtr();
    };
    while (pos < text.size()) {
      const size_t start = pos;
      const Token token = ReadToken(quiet_, text.substr(pos), nvars_, names_);
      pos += token.length;
      const bool more = pos < text.size();
      switch (token.kind) {
        case QOR_NODE_INVALID:
        case QOR_NODE_CLOSE:
          return fail();
        case QOR_NODE_FUNCTION: {
          TreePtr function(GetFunction(nullptr, token.index));
          BinaryTree *raw = root.release();
          const bool linked = AddFunction(&raw, function.get()) != 0;
          root.reset(raw);
          if (!linked) {
            CaretReport(quiet_, "Missing operator", text, start);
            return fail();
          }
          lastFunction = function.release();
          break;
        }
        case QOR_NODE_VARIABLE:
        case QOR_NODE_CONSTANT: {
          TreePtr leaf(token.kind == QOR_NODE_VARIABLE ? GetBinaryTreePtr(nullptr)
                                                       : GetConstant(nullptr, token.value));
          leaf->kind = token.kind;
          leaf->index = token.index;
          if (!Link(root, leaf, &AddVariableOrConstant)) {
            CaretReport(quiet_, "Missing operator or function", text, start);
            return fail();
          }
          break;
        }
        case QOR_NODE_OPEN: {
          const long close = MatchingClose(text, start);
          if (close < 0) {
            // The brackets were checked before building; only a caller of
            // BuildTree that skipped the check gets here.
            CaretReport(quiet_, "String contains an unmatched left bracket", text, start);
            return fail();
          }
          const string_view inside = text.substr(start + 1, static_cast<size_t>(close) - start - 1);
          pos = static_cast<size_t>(close) + 1;
          if (previousKind == QOR_NODE_FUNCTION && lastFunction != nullptr &&
              (lastFunction->nargs == 2 || lastFunction->nargs == -1)) {
            if (!Arguments(lastFunction, inside, depth + 1)) return fail();
            break;
          }
          bool innerFailed = false;
          TreePtr inner = Build(inside, depth + 1, innerFailed);
          if (innerFailed) return fail();
          if (!inner) {
            CaretReport(quiet_, "Unable to add string", text, start);
            return fail();
          }
          inner->bracketed = 1;
          BinaryTree *raw = root.release();
          const bool linked = AttachOperand(raw, inner.get());
          root.reset(raw);
          if (!linked) {
            CaretReport(quiet_, "Unable to add string", text, start);
            return fail();
          }
          inner.release();
          break;
        }
        case QOR_NODE_COMMA:
          CaretReport(quiet_, "Character `,' not valid in this string", text, start);
          return fail();
        default: {
          if (!root && token.kind == QOR_NODE_ADD) break;  // unary plus
          if (!more) {
            CaretReport(quiet_, "Cannot add arithmetic operation", text, start);
            return fail();
          }
          if (!root && (token.kind == QOR_NODE_SUB || token.kind == QOR_NODE_NOT)) {
            // Unary minus is (-1)*..., not is 0==...
            root.reset(GetBinaryTreePtr(nullptr));
            root->kind = token.kind == QOR_NODE_SUB ? QOR_NODE_MUL : QOR_NODE_EQ;
            root->left = GetConstant(root.get(), token.kind == QOR_NODE_SUB ? -1.0 : 0.0);
            break;
          }
          TreePtr op(GetBinaryTreePtr(nullptr));
          op->kind = token.kind;
          if (!root || !Link(root, op, &AddArithOp)) {
            CaretReport(quiet_, "Cannot add arithmetic operation", text, start);
            return fail();
          }
          break;
        }
      }
      previousKind = token.kind;
    }
    return root;
  }

  bool Arguments(BinaryTree *function, string_view inside, int depth) {
    if (function->nargs != 2 && function->nargs != -1) {
      qorfprintf(stderr,
                 "\n\nA function may have 2 arguments or a variable number of arguments "
                 "only.\n\n");
      qorfprintf(stderr, "Scanning \"%.*s\"\n\n", ClampToInt(inside.size()), inside.data());
      return false;
    }
    if (inside.size() <= 2) {
      CaretReport(quiet_, "Error in function arguments", inside, 0);
      return false;
    }
    if (depth > QOR_EXPR_MAX_NESTING) {
      TooDeep(inside);
      return false;
    }
    BinaryTree *current = function;  // the node that takes the next argument
    int taken = 0;
    size_t start = 0;
    for (;;) {
      if (start >= inside.size() && taken > 0) {
        // A comma ended the text: the last argument is missing.
        qorfprintf(stderr, "\nUnable to deal with function arguments.\n");
        return false;
      }
      const long end = ArgumentEnd(inside, start);
      if (end < 0) {
        CaretReport(quiet_, "Cannot find a valid fuction argument in string", inside, start);
        qorfprintf(stderr, "Unable to process function arguments.\n");
        return false;
      }
      const bool last = static_cast<size_t>(end) >= inside.size();
      if (function->nargs == 2 && taken == 2) {
        CaretReport(quiet_, "Too many arguments for function.", inside, start);
        return false;
      }
      bool failed = false;
      TreePtr argument = Build(inside.substr(start, static_cast<size_t>(end) - start), depth, failed);
      if (failed) return false;
      if (!argument) {
        qorfprintf(stderr, "\nUnable to deal with function arguments.\n");
        return false;
      }
      ++taken;
      if (function->nargs == 2) {
        BinaryTree *&slot = taken == 1 ? function->left : function->right;
        slot = argument.release();
        slot->parent = function;
      } else if (last) {
        AttachRight(current, argument.release());
      } else {
        current->left = argument.release();
        current->left->parent = current;
        AttachRight(current, GetFunction(current, function->index));
        current = current->right;
      }
      if (last) break;
      start = static_cast<size_t>(end) + 1;
    }
    if (function->nargs == 2 && taken < 2) {
      qorfprintf(stderr, "\nUnable to deal with function arguments.\n");
      return false;
    }
    return true;
  }

  void TooDeep(string_view text) {
    qorfprintf(stderr,
               "\n\nExpression nested deeper than %d levels of brackets and function "
               "arguments:\n%.*s\n\n",
               QOR_EXPR_MAX_NESTING, ClampToInt(text.size()), text.data());
  }

 private:
  // Links `node` into the tree with one of the C-linkage steps; on success
  // the tree owns the node.
  static bool Link(TreePtr &root, TreePtr &node, int (*step)(BinaryTree **, BinaryTree *)) {
    BinaryTree *raw = root.release();
    const bool linked = step(&raw, node.get()) != 0;
    root.reset(raw);
    if (linked) node.release();
    return linked;
  }

  int quiet_;
  int nvars_;
  char **names_;
};

}  // namespace

extern "C" {

void PrintErrorIndicator(int quiet, const char *message, const char *text, int position) {
  CaretReport(quiet, message ? message : "", text ? string_view(text) : string_view(),
              position > 0 ? static_cast<size_t>(position) : 0);
}

int TokenOK(int quiet, char *name) {
  if (name == nullptr || name[0] == '\0') {
    qorfprintf(stderr, "\n\nNull token detected.\n\n");
    return 0;
  }
  char *out = name;
  for (const char *in = name; *in != '\0'; ++in)
    if (*in != ' ') *out++ = *in;
  *out = '\0';
  if (name[0] == '\0') {
    qorfprintf(stderr, "\n\nToken contains only blanks.\n\n");
    return 0;
  }
  if (!IsLetter(name[0])) {
    qorfprintf(stderr, "\n\nToken %s does not start with a letter\n\n", name);
    return 0;
  }
  for (size_t i = 1; name[i] != '\0'; ++i) {
    if (!IsNameChar(name[i])) {
      CaretReport(quiet, "Illegal character in token", name, i);
      return 0;
    }
  }
  return 1;
}

int AllCharsLegal(int quiet, const char *text) {
  static const char kLegalSigns[] = "!&()*+,-./<=>^_|";
  if (text == nullptr) return 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (IsLetter(c) || IsDigit(c) || std::strchr(kLegalSigns, c) != nullptr) continue;
    CaretReport(quiet, "Illegal character in string", text, i);
    return 0;
  }
  return 1;
}

int BracketsOK(int quiet, const char *text) {
  if (text == nullptr) return 0;
  long depth = 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth < 0) {
      CaretReport(quiet, "String contains an unmatched right bracket", text, i);
      return 0;
    }
  }
  if (depth > 0) {
    qorfprintf(stderr, "\n\nString has missing right brackets\n%s\n\n", text);
    return 0;
  }
  return 1;
}

int GetNextField(int quiet, const char *text, int *position, int nvars, char **names,
                 int *index, double *value) {
  if (text == nullptr || position == nullptr || *position < 0) return QOR_NODE_INVALID;
  const string_view all(text);
  if (static_cast<size_t>(*position) >= all.size()) return QOR_NODE_INVALID;
  const Token t = ReadToken(quiet, all.substr(static_cast<size_t>(*position)), nvars, names);
  *position += static_cast<int>(t.length);
  if (index) *index = t.index;
  if (value) *value = t.value;
  return t.kind;
}

int IsTokenInString(const char *text, char **names, int n, int *last, int *index) {
  if (text == nullptr) return 0;
  size_t length = 0;
  const int found = MatchName(text, names, n, length);
  if (found < 0) return 0;
  if (last) *last = static_cast<int>(length) - 1;
  if (index) *index = found;
  return 1;
}

int IsConstant(const char *text, int *last, double *value) {
  if (text == nullptr) return 0;
  const string_view all(text);
  const size_t n = ScanNumber(all);
  if (n == 0) return 0;
  if (last) *last = static_cast<int>(n) - 1;
  if (value) *value = NumberValue(all.substr(0, n));
  return 1;
}

BinaryTree *BuildTree(int quiet, const char *text, int nvars, char **names) {
  if (text == nullptr) return nullptr;
  const string_view all(text);
  Builder builder(quiet, nvars, names);
  // Refuse deep nesting before recursing into it.
  if (MaxBracketDepth(all) > QOR_EXPR_MAX_NESTING) {
    builder.TooDeep(all);
    return nullptr;
  }
  bool failed = false;
  return builder.Build(all, 0, failed).release();
}

int AddArithOp(BinaryTree **root, BinaryTree *op) {
  if (root == nullptr || *root == nullptr || op == nullptr) return 0;
  // Two operators in a row, and '!' anywhere but at the start, cannot be built.
  if (IsArithOp(Rightmost(*root)->kind) || op->kind == QOR_NODE_NOT) return 0;
  const int level = Level(op->kind);
  BinaryTree *parent = nullptr;
  BinaryTree *at = *root;
  // Pass operators that bind less tightly (and, for right-grouping powers,
  // other powers); never pass a bracketed part.
  while (IsArithOp(at->kind) && !at->bracketed &&
         (Level(at->kind) < level || (op->kind == QOR_NODE_POW && at->kind == QOR_NODE_POW))) {
    parent = at;
    at = at->right;
  }
  op->left = at;
  at->parent = op;
  if (parent != nullptr) {
    AttachRight(parent, op);
  } else {
    op->parent = nullptr;
    *root = op;
  }
  return 1;
}

int AddFunction(BinaryTree **root, BinaryTree *function) {
  if (root == nullptr || function == nullptr) return 0;
  if (*root == nullptr) {
    *root = function;
    function->parent = nullptr;
    return 1;
  }
  BinaryTree *last = Rightmost(*root);
  if (!IsArithOp(last->kind)) return 0;
  AttachRight(last, function);
  return 1;
}

int AddVariableOrConstant(BinaryTree **root, BinaryTree *leaf) {
  if (root == nullptr || leaf == nullptr) return 0;
  return AttachOperand(*root, leaf) ? 1 : 0;
}

int PosCorresCloseBrack(const char *text, int open) {
  if (text == nullptr || open < 0) return -1;
  const string_view all(text);
  if (static_cast<size_t>(open) >= all.size() || all[static_cast<size_t>(open)] != '(') return -1;
  return static_cast<int>(MatchingClose(all, static_cast<size_t>(open)));
}

int DealWithFunArgs(int quiet, BinaryTree *function, const char *inside, int nvars,
                    char **names) {
  if (function == nullptr || inside == nullptr) return 0;
  const string_view all(inside);
  Builder builder(quiet, nvars, names);
  if (MaxBracketDepth(all) >= QOR_EXPR_MAX_NESTING) {
    builder.TooDeep(all);
    return 0;
  }
  return builder.Arguments(function, all, 1) ? 1 : 0;
}

int EndOfArg(const char *text, int start) {
  if (text == nullptr || start < 0) return -1;
  const string_view all(text);
  if (static_cast<size_t>(start) > all.size()) return -1;
  return static_cast<int>(ArgumentEnd(all, static_cast<size_t>(start)));
}

void BeQuiet(void) { qorfprintf(stderr, "BeQuiet is now obsolete\n"); }

}  // extern "C"
