// The interpreter of parameterized strings. It runs over the string once, left to right, with a
// stack of 20 numbers as the terminal library has: a push onto a full stack is lost, a pop from
// an empty one gives 0. Arithmetic wraps at 32 bits. %c of 0 sends 0200, and a character
// whose low byte is 0 ends the result there (the library's result is a C string).
#include "pc/host/terminal/terminfo_parameters.h"

#include <cstdint>

namespace pc::host {

namespace {

class Stack {
 public:
  void push(int v) {
    if (size_ < kSize) values_[size_++] = v;
  }
  int pop() { return size_ > 0 ? values_[--size_] : 0; }

 private:
  static constexpr int kSize = 20;
  int values_[kSize];
  int size_ = 0;
};

int wrap(uint32_t v) { return static_cast<int32_t>(v); }

// The printf conversion %[flags][width][.precision] as a string gives it after its %.
struct Format {
  bool left = false, zeros = false, space = false, alternate = false;
  int width = 0, precision = -1;
  bool printable = true;  // printf takes it; otherwise printf prints its text as it is
  const char* text = nullptr;  // from the % on
  const char* text_end = nullptr;
};

bool is_conversion(char c) { return c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's' || c == 'c'; }

// Reads the flags, width and precision from `p` up to the conversion or the operator after
// them. ':' allows a '-' flag next (a lone '-' is the operator); a second '.' or a width over
// 10000 drops them all.
const char* read_format(const char* p, const char* end, Format& f) {
  f.text = p - 1;
  bool allow_minus = false, dot = false, dropped = false;
  int part = 0;  // 0 flags, 1 width, 2 precision
  int value = 0;
  for (; p < end; ++p) {
    char c = *p;
    if (is_conversion(c)) break;
    if (c == '.') {
      if (dot) dropped = true;
      dot = true;
      f.width = value;
      value = 0;
      part = 2;
    } else if (c == '#' || c == ' ' || (c == '-' && allow_minus)) {
      if (part != 0) f.printable = false;
      (c == '#' ? f.alternate : c == ' ' ? f.space : f.left) = true;
    } else if (c == ':') {
      allow_minus = true;
    } else if (c >= '0' && c <= '9') {
      if (value <= 10000) value = value * 10 + (c - '0');  // past it, all is dropped anyway
      if (value > 10000) dropped = true;
      if (part == 0) {
        if (c == '0') f.zeros = true;
        else part = 1;
      }
    } else {
      break;
    }
  }
  f.text_end = p < end ? p + 1 : p;
  if (dropped) {
    f.left = f.zeros = f.space = f.alternate = false;
    f.width = 0;
    f.printable = true;
  } else if (dot) {
    f.precision = value;
  } else {
    f.width = value;
  }
  return p;
}

// A conversion printf does not take, as printf prints it: its text (without the ':').
void append_text(std::string& out, const Format& f) {
  for (const char* c = f.text; c < f.text_end; ++c)
    if (*c != ':') out += *c;
}

void pad(std::string& out, int count, char c) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

// `value` as printf prints it with `f` and the conversion d, o, x or X.
void append_number(std::string& out, int value, char conversion, const Format& f) {
  char digits[16];
  int n = 0;
  uint32_t u = static_cast<uint32_t>(value);
  bool negative = conversion == 'd' && value < 0;
  if (negative) u = 0u - u;
  unsigned base = conversion == 'd' ? 10 : conversion == 'o' ? 8 : 16;
  const char* figures = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  for (uint32_t v = u; v != 0; v /= base) digits[n++] = figures[v % base];
  int precision = f.precision < 0 ? 1 : f.precision;
  int zeros = precision > n ? precision - n : 0;
  const char* prefix = "";
  if (conversion == 'd') {
    prefix = negative ? "-" : f.space ? " " : "";
  } else if (f.alternate) {
    if (conversion == 'o') {
      if (zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;
    } else if (u != 0) {
      prefix = conversion == 'X' ? "0X" : "0x";
    }
  }
  int prefix_size = static_cast<int>(std::char_traits<char>::length(prefix));
  int fill = f.width - (prefix_size + zeros + n);
  if (!f.left && !(f.zeros && f.precision < 0)) pad(out, fill, ' ');
  out += prefix;
  if (!f.left && f.zeros && f.precision < 0) pad(out, fill, '0');
  pad(out, zeros, '0');
  while (n > 0) out += digits[--n];
  if (f.left) pad(out, fill, ' ');
}

// From just after a %t whose test failed, or a %e: the place after the matching %e (when
// `to_else`) or %; of this level; the end when there is none.
const char* skip_branch(const char* p, const char* end, bool to_else) {
  int level = 0;
  while (p < end) {
    if (*p == '%') {
      if (++p == end) break;
      if (*p == '?') {
        ++level;
      } else if (*p == ';') {
        if (level == 0) return p;
        --level;
      } else if (*p == 'e' && to_else && level == 0) {
        return p;
      }
    }
    ++p;
  }
  return end;
}

}  // namespace

std::string expand(std::string_view capability, const std::array<int, 9>& given, TerminfoVariables& variables) {
  std::string out;
  std::size_t cut = std::string::npos;  // where a character 0 ended the result
  std::array<int, 9> params = given;
  bool incremented = false;
  int dynamic[26] = {};
  Stack stack;
  const char* p = capability.data();
  const char* end = p + capability.size();
  while (p < end) {
    if (*p != '%') {
      const char* run = p;
      while (p < end && *p != '%') ++p;
      out.append(run, p);
      continue;
    }
    Format f;
    p = read_format(p + 1, end, f);
    if (p == end) break;
    switch (*p) {
      case '%': out += '%'; break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        if (f.printable) append_number(out, stack.pop(), *p, f);
        else stack.pop(), append_text(out, f);
        break;
      case 'c': {
        int v = stack.pop();
        char c = v == 0 ? '\200' : static_cast<char>(v);
        if (c == '\0' && cut == std::string::npos) cut = out.size();
        out += c;
        break;
      }
      case 's':
        stack.pop();
        if (f.printable) pad(out, f.width, ' ');
        else append_text(out, f);
        break;
      case 'l': stack.pop(), stack.push(0); break;
      case 'p':
        if (++p == end) break;
        if (*p >= '1' && *p <= '9') stack.push(params[*p - '1']);
        break;
      case 'P':
        if (++p == end) break;
        if (*p >= 'A' && *p <= 'Z') variables.statics[*p - 'A'] = stack.pop();
        else if (*p >= 'a' && *p <= 'z') dynamic[*p - 'a'] = stack.pop();
        break;
      case 'g':
        if (++p == end) break;
        if (*p >= 'A' && *p <= 'Z') stack.push(variables.statics[*p - 'A']);
        else if (*p >= 'a' && *p <= 'z') stack.push(dynamic[*p - 'a']);
        break;
      case '\'':
        if (++p == end) break;
        stack.push(static_cast<unsigned char>(*p));
        ++p;  // the closing quote, whatever it is
        break;
      case '{': {
        uint32_t n = 0;
        while (++p < end && *p >= '0' && *p <= '9') n = n * 10 + static_cast<uint32_t>(*p - '0');
        stack.push(wrap(n));
        break;  // the character after the digits is passed over
      }
      case '+': stack.push(wrap(static_cast<uint32_t>(stack.pop()) + static_cast<uint32_t>(stack.pop()))); break;
      case '*': stack.push(wrap(static_cast<uint32_t>(stack.pop()) * static_cast<uint32_t>(stack.pop()))); break;
      case '&': stack.push(stack.pop() & stack.pop()); break;
      case '|': stack.push(stack.pop() | stack.pop()); break;
      case '^': stack.push(stack.pop() ^ stack.pop()); break;
      case '!': stack.push(!stack.pop()); break;
      case '~': stack.push(~stack.pop()); break;
      case '-':
      case '/':
      case 'm':
      case '=':
      case '<':
      case '>':
      case 'A':
      case 'O': {
        int y = stack.pop(), x = stack.pop();
        switch (*p) {
          case '-': stack.push(wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y))); break;
          case '/': stack.push(y == 0 ? 0 : y == -1 ? wrap(0u - static_cast<uint32_t>(x)) : x / y); break;
          case 'm': stack.push(y == 0 || y == -1 ? 0 : x % y); break;
          case '=': stack.push(x == y); break;
          case '<': stack.push(x < y); break;
          case '>': stack.push(x > y); break;
          case 'A': stack.push(x && y); break;
          default: stack.push(x || y); break;
        }
        break;
      }
      case 'i':
        if (!incremented) {
          incremented = true;
          params[0] = wrap(static_cast<uint32_t>(params[0]) + 1);
          params[1] = wrap(static_cast<uint32_t>(params[1]) + 1);
        }
        break;
      case 't':
        if (!stack.pop()) p = skip_branch(p + 1, end, true);
        break;
      case 'e': p = skip_branch(p + 1, end, false); break;
      default: break;  // %? and %; mark the branches; other letters mean nothing
    }
    if (p < end) ++p;
  }
  if (cut != std::string::npos) out.resize(cut);
  return out;
}

}  // namespace pc::host
