// The shared command-line parser: matching arguments against a program's table, and its --help.
#include "cli/option_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "cli/version.h"

namespace cli {

namespace {

constexpr std::string_view kHelpText = "print this text and exit";
constexpr std::string_view kVersionText = "print the program's version and exit";
// A label of up to 18 characters fits, as two spaces must follow it: "  --display N" has 13 and is
// padded to 20.
constexpr std::size_t kHelpColumn = 20;  // where the help of an option starts, when its name fits

// Names must match exactly, with no abbreviations. The pointer leads into program.options and
// holds only while that vector is unchanged.
const Option* Find(const Program& program, std::string_view name) {
  for (const Option& option : program.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Every refusal in Parse goes through here, so text quoted from the command line is escaped in one
// place. The fresh outcome also drops a help or version flag set earlier.
Outcome Fail(std::string why) {
  Outcome outcome;
  outcome.error = Printable(why);
  return outcome;
}

// "  --frames N": the left column of one row of the usage text.
std::string Label(std::string_view name, std::string_view valueName) {
  std::string label = "  ";
  label += name;
  if (!valueName.empty()) {
    label += ' ';
    label += valueName;
  }
  return label;
}

// The words of `text`, split at spaces and line breaks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Appends `words` filled to kHelpWidth and ends the line. The current line already holds `used`
// characters; the lines after it start with `indent` spaces. A word longer than a whole line
// stands on a line of its own.
void AppendFilled(std::string& text, std::size_t used, const std::vector<std::string_view>& words, std::size_t indent) {
  std::size_t width = used;
  bool lineEmpty = true;
  for (std::string_view word : words) {
    if (!lineEmpty && width + 1 + word.size() > kHelpWidth) {
      text += '\n';
      text.append(indent, ' ');
      width = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      text += ' ';
      ++width;
    }
    text += word;
    width += word.size();
    lineEmpty = false;
  }
  text += '\n';
}

void AppendRow(std::string& text, std::string label, std::string_view help) {
  std::size_t column = std::max(kHelpColumn, label.size() + 2);
  // A label too wide to leave room beside it puts its help on the lines below, at the usual column.
  const bool below = column > kHelpWidth / 2;
  if (below) {
    text += label;
    text += '\n';
    column = kHelpColumn;
    label.clear();
  }
  label.resize(column, ' ');
  text += label;
  // Help of several lines is a list: a line that wraps goes on two columns further in.
  const std::size_t hanging = help.find('\n') == std::string_view::npos ? column : column + 2;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = help.find('\n', start);
    AppendFilled(text, column, Words(help.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)),
                 hanging);
    if (end == std::string_view::npos) break;
    start = end + 1;
    text.append(column, ' ');
  }
}

// Paragraphs parted by blank lines, each refilled; a paragraph keeps the indent of its first line.
void AppendParagraphs(std::string& text, std::string_view paragraphs) {
  std::size_t start = 0;
  bool first = true;
  while (start < paragraphs.size()) {
    std::size_t end = paragraphs.find("\n\n", start);
    if (end == std::string_view::npos) end = paragraphs.size();
    const std::string_view paragraph = paragraphs.substr(start, end - start);
    start = end + 2;
    const std::vector<std::string_view> words = Words(paragraph);
    if (words.empty()) continue;
    if (!first) text += '\n';
    first = false;
    const std::size_t indent = std::min(paragraph.find_first_not_of(" \n"), kHelpColumn);
    text.append(indent, ' ');
    AppendFilled(text, indent, words, indent);
  }
}

}  // namespace

Outcome Parse(const Program& program, std::span<const std::string> args) {
  Outcome outcome;
  Given seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string> value;
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = std::string(arg.substr(eq + 1));
      }
    }
    const bool isHelp = name == "--help" || name == "-h";
    const bool isVersion = name == "--version";
    const Option* option = isHelp || isVersion ? nullptr : Find(program, name);
    if (!isHelp && !isVersion && option == nullptr) {
      if (arg.size() > 1 && arg.starts_with("-")) return Fail("unknown option " + Excerpt(name));
      return Fail("unexpected argument " + Quoted(arg));
    }
    const std::string key = isHelp ? "--help" : std::string(name);
    const bool takesValue = option != nullptr && !option->valueName.empty();
    if (!takesValue && value) return Fail(key + " takes no value");
    if (takesValue && !value) {
      if (i + 1 >= args.size()) return Fail(key + " needs a value");
      value = args[++i];
    }
    if (!seen.insert(key).second) return Fail(key + " is given twice");
    if (isHelp) {
      outcome.help = true;
    } else if (isVersion) {
      outcome.version = true;
    } else if (option->apply) {
      std::string why = option->apply(value.value_or(std::string()));
      if (!why.empty()) return Fail(std::move(why));
    }
  }
  // Help and version end the run before it starts, so rules across options do not apply to them.
  if (program.check && !outcome.help && !outcome.version) {
    if (std::string why = program.check(seen); !why.empty()) return Fail(std::move(why));
  }
  outcome.ok = true;
  return outcome;
}

Outcome Parse(const Program& program, int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program's name; an argc of 0 or 1 gives an empty list.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(program, args);
}

std::string Usage(const Program& program) {
  std::string text = "usage: ";
  text += program.name;
  text += " [options]\n\n";
  AppendParagraphs(text, program.summary);
  text += '\n';
  for (const Option& option : program.options) AppendRow(text, Label(option.name, option.valueName), option.help);
  AppendRow(text, "  -h, --help", kHelpText);
  AppendRow(text, "  --version", kVersionText);
  if (!program.epilogue.empty()) {
    text += '\n';
    AppendParagraphs(text, program.epilogue);
  }
  return text;
}

std::string VersionLine(std::string_view programName) {
  return std::string(programName) + " " + kProjectVersion;
}

// An error comes first, then help, then version, so a line asking for both prints only the usage.
std::optional<int> Finish(const Program& program, const Outcome& outcome) {
  if (!outcome.ok) {
    std::cerr << program.name << ": " << outcome.error << " (see " << program.name << " --help)\n";
    return kStatusBadArguments;
  }
  if (outcome.help) {
    std::cout << Usage(program) << std::flush;
    // The flush above makes a failed write, such as to a full disk, show in the stream's state
    // here, and the status is then 1.
    return std::cout ? 0 : 1;
  }
  if (outcome.version) {
    std::cout << VersionLine(program.name) << '\n' << std::flush;
    return std::cout ? 0 : 1;
  }
  return std::nullopt;
}

namespace {

template <typename Into>
Apply StoreNonEmpty(Into& into, std::string refusal) {
  // `into` is held by reference and `refusal` by value. An empty value returns the refusal and
  // leaves the target untouched.
  return [&into, refusal = std::move(refusal)](const std::string& value) -> std::string {
    if (value.empty()) return refusal;
    into = value;
    return "";
  };
}

}  // namespace

Apply StoreText(std::string& into, std::string refusal) { return StoreNonEmpty(into, std::move(refusal)); }

Apply StoreText(std::optional<std::string>& into, std::string refusal) {
  return StoreNonEmpty(into, std::move(refusal));
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t max) {
  // from_chars alone would stop at the first non-digit and accept "10x" as 10. Leading zeros pass,
  // so "007" is 7.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With only digits left, ec reports a number too large for 64 bits. `max` itself is still
  // accepted.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters; UTF-8
  // text passes through unchanged.
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      // Room for the backslash, the x, two hex digits and the closing null; no value that gets
      // here needs more than two digits.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerptLength) return Printable(text);
  // Cut before a character, not inside one: UTF-8's continuation bytes are 10xxxxxx.
  std::size_t cut = kExcerptLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return Printable(text.substr(0, cut)) + "...";
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

}  // namespace cli
