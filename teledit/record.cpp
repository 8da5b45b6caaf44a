// Reading and building the bytes of a directory record.
#include "teledit/record.h"

#include <algorithm>
#include <cstdio>

namespace teledit {

namespace {

// Walks a body; past its end every byte reads as 0 and every text as empty.
class BodyReader {
 public:
  BodyReader(const uint8_t* body, std::size_t size) : body_(body), size_(size) {}
  uint8_t byte() { return at_ < size_ ? body_[at_++] : (at_++, 0); }
  std::string text(std::size_t stated, std::size_t largest) {
    std::size_t start = std::min(at_, size_);
    std::size_t avail = std::min(stated, size_ - start);
    at_ += stated;
    return std::string(reinterpret_cast<const char*>(body_ + start), std::min(avail, largest));
  }

 private:
  const uint8_t* body_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

RecordFields read_fields(const uint8_t* body, std::size_t body_size) {
  BodyReader r(body, body_size);
  RecordFields f;
  uint8_t nl = r.byte();
  f.last_name = r.text(nl, kNameMax);
  std::string initials = r.text(kInitials, kInitials);
  initials.resize(kInitials, ' ');
  f.initials[0] = initials[0];
  f.initials[1] = initials[1];
  f.format = r.byte();
  int w = number_width(f.format);
  f.number = r.text(static_cast<std::size_t>(w), static_cast<std::size_t>(w));
  f.number.resize(static_cast<std::size_t>(w), '\0');
  uint8_t el = r.byte();
  f.extension = r.text(el, kExtensionMax);
  uint8_t cl = r.byte();
  f.comments = r.text(cl, kCommentsMax);
  return f;
}

std::vector<uint8_t> body_bytes(const RecordFields& f) {
  std::vector<uint8_t> b;
  auto put = [&b](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
  b.push_back(static_cast<uint8_t>(f.last_name.size()));
  put(f.last_name);
  b.push_back(static_cast<uint8_t>(f.initials[0]));
  b.push_back(static_cast<uint8_t>(f.initials[1]));
  b.push_back(f.format);
  std::string number = f.number;
  number.resize(static_cast<std::size_t>(number_width(f.format)), '\0');
  put(number);
  b.push_back(static_cast<uint8_t>(f.extension.size()));
  put(f.extension);
  b.push_back(static_cast<uint8_t>(f.comments.size()));
  put(f.comments);
  return b;
}

std::string short_number_text(const std::string& number) { return number.substr(0, number.find('\0')); }

}  // namespace teledit

namespace teledit {

std::string listing_line(const RecordFields& f) {
  std::string name = f.last_name;
  if (f.initials[0] != ' ' || f.initials[1] != ' ') name += std::string(", ") + f.initials[0] + f.initials[1];
  auto part = [&f](std::size_t at, std::size_t n) { return f.number.substr(std::min(at, f.number.size()), n); };
  char number[64];
  switch (f.format) {
    case 1: std::snprintf(number, sizeof number, "%-3s-%-17s", part(0, 3).c_str(), part(3, 4).c_str()); break;
    case 2:
      std::snprintf(number, sizeof number, "1(%-3s)%-3s-%-11s", part(0, 3).c_str(), part(3, 3).c_str(),
                    part(6, 4).c_str());
      break;
    case 3: std::snprintf(number, sizeof number, "%-21s", short_number_text(f.number).c_str()); break;
    default: std::snprintf(number, sizeof number, "%-21s", f.number.c_str()); break;
  }
  char line[2 * kListingWidth];
  std::snprintf(line, sizeof line, "%-25s%s%-5s %-28s", name.c_str(), number, f.extension.c_str(), f.comments.c_str());
  return std::string(line, kListingWidth);
}

}  // namespace teledit
