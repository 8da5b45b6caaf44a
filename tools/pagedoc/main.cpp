// pagedoc: builds a document for the viewer from its plain-text source.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/command_line/command_line.h"
#include "tools/pagedoc/document_build.h"
#include "tools/pagedoc/page_source.h"

namespace {

const tool_command_line::Tool kTool = {
    "pagedoc",
    {"[--wide] [--volume-size SIZE] SOURCE NAME"},
    "Builds the document NAME (NAME.CON, NAME.LUT and the volumes NAME.QTA, NAME.QTB ...) from the\n"
    "text in SOURCE (- is standard input), for pageman, or for pagemanw with --wide. NAME may\n"
    "begin with a folder; its last part is the name given to the viewer: up to 8 letters, digits,\n"
    "'-' or '_'.\n",
    {{0, "wide", nullptr, "build for pagemanw, the wide text window"},
     {0, "volume-size", "SIZE",
      "what one volume file may take, in bytes or with k (1024) or M\n"
      "(1048576), from 1k to 16777215 bytes (the default: one volume as\n"
      "large as the viewer reads)"}}};

int usage_error(const std::string& message) {
  return tool_command_line::tell(tool_command_line::wrong_command_line(kTool, message), std::cout, std::cerr);
}

bool parse_size(const std::string& text, uint32_t& size) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  std::string unit = text.substr(used);
  if (unit == "k" || unit == "K") value *= 1024;
  else if (unit == "M") value *= 1024 * 1024;
  else if (!unit.empty()) return false;
  if (value < pagedoc::kSmallestVolume || value > pagedoc::kLargestVolume) return false;
  size = static_cast<uint32_t>(value);
  return true;
}

bool valid_base_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  std::cerr << "pagedoc: cannot write " << path.string() << ": " << std::strerror(errno) << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, argc, argv);
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell(a, std::cout, std::cerr);
  pagedoc::BuildOptions options;
  for (const cl::Given& o : line.options) {
    if (o.option == "wide") options.layout = pagedoc::Layout::wide;
    else if (!parse_size(o.value, options.volume_size))
      return usage_error("--volume-size needs a size from 1k to 16777215 bytes");
  }
  const std::vector<std::string>& names = line.operands;
  if (names.size() != 2) return usage_error("a source and a document name are needed");

  std::filesystem::path target = names[1];
  std::string base = target.filename().string();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!valid_base_name(base))
    return usage_error("the document name " + target.filename().string() + " is not a name the viewer can open");

  std::stringstream text;
  if (names[0] == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(names[0], std::ios::binary);
    if (!in) {
      std::cerr << "pagedoc: cannot read " << names[0] << ": " << std::strerror(errno) << "\n";
      return cl::kFailed;
    }
    text << in.rdbuf();
  }

  std::vector<pagedoc::Problem> problems;
  pagedoc::Source source = pagedoc::read_source(text.str(), problems);
  pagedoc::BuildResult built = pagedoc::build_document(source, options);
  problems.insert(problems.end(), built.problems.begin(), built.problems.end());
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    for (const pagedoc::Problem& p : problems) {
      std::cerr << names[0] << ":" << p.line << ":";
      if (p.column > 0) std::cerr << p.column << ":";
      std::cerr << " " << p.reason << "\n";
    }
    std::cerr << "pagedoc: nothing written\n";
    return cl::kFailed;
  }

  std::filesystem::path folder = target.parent_path();
  auto file = [&](const std::string& extension) { return folder / (base + "." + extension); };
  bool ok = write_file(file("CON"), built.files.contents) && write_file(file("LUT"), built.files.lookup);
  for (std::size_t v = 0; ok && v < built.files.volumes.size(); ++v)
    ok = write_file(file(std::string("QT") + static_cast<char>('A' + v)), built.files.volumes[v]);
  if (!ok) return cl::kFailed;
  std::size_t topics = source.topics.size(), volumes = built.files.volumes.size();
  std::cout << base << ": " << topics << (topics == 1 ? " topic" : " topics") << " in " << volumes
            << (volumes == 1 ? " volume\n" : " volumes\n");
  return cl::kDone;
}
