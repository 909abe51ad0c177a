#pragma once
// The names a source file hands to its lookups by name, read from the file
// itself, so that a test can resolve each of them in the built window and a
// misspelt name in new code fails it. Read are: a literal argument
// (`Command("Results1")`, `Named(toggles_, "sbTable", ...)`), the literals of
// a brace list or a literal table that a loop or an index passes on
// (`for (const char* n : {"A", "B"}) Label(n)`, `Graph(PeakSeries[b])`), and
// all of these handed to a function of the file that passes its parameter
// straight on to a lookup (`Checked("CheckBox1")` where `Checked(name)` is
// `Check(name)->isChecked()`; `TrendLook(lines, "CheckBox10", ...)`).
// Names built at run time (`QString("Window%1").arg(k)`) are not.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace platform::testing {

struct TNameUse {
  QString File;
  int Line = 0;
  QString Lookup;  // the function, or the map handed to Named
  QString Name;
};

inline QStringList QuotedLiterals(const QString& text) {
  static const QRegularExpression literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
  QStringList names;
  for (auto it = literal.globalMatch(text); it.hasNext();) names << it.next().captured(1);
  return names;
}

// The body of the loop whose header ends at `from`: a block or one statement.
inline QString LoopBody(const QString& text, qsizetype from) {
  qsizetype i = from;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && text[i] == '{') {
    int depth = 0;
    for (qsizetype j = i; j < text.size(); ++j) {
      if (text[j] == '{') ++depth;
      if (text[j] == '}' && --depth == 0) return text.mid(i, j - i + 1);
    }
    return text.mid(i);
  }
  const qsizetype end = text.indexOf(';', i);
  return text.mid(i, end < 0 ? -1 : end - i + 1);
}

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level.
inline QStringList CallArguments(const QString& text, qsizetype open) {
  QStringList args;
  int depth = 0;
  bool quoted = false;
  qsizetype start = open + 1;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) {
        args << text.mid(start, i - start).trimmed();
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args << text.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  return args;
}

// A function of the text that hands its parameter number `Index` (from 0)
// straight on to `Lookup`.
struct TForwarder {
  QString Name;
  int Index = 0;
  QString Lookup;
};

// The functions defined in `text` that pass a name parameter to one of
// `lookups` without asking first: one that asks (`if (HasCheck(n)) Check(n)`)
// may be given names the lookup does not know, and is no forwarder.
inline std::vector<TForwarder> ForwardersInText(const QString& text, const QStringList& lookups) {
  static const QRegularExpression definition(
      "(?:\\w+::)?(\\w+)\\s*\\(([^()]*)\\)\\s*(?:const\\s*)?(?:noexcept\\s*)?\\{");
  static const QRegularExpression nameParameter(
      "^(?:const\\s+)?(?:char\\s*\\*|QString\\s*&?|std::string\\s*&?)\\s*(\\w+)$");
  std::vector<TForwarder> found;
  for (auto it = definition.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString function = m.captured(1);
    if (lookups.contains(function)) continue;
    const QStringList parameters = m.captured(2).split(',');
    const QString body = LoopBody(text, m.capturedEnd() - 1);
    for (int i = 0; i < parameters.size(); ++i) {
      const auto p = nameParameter.match(parameters[i].trimmed());
      if (!p.hasMatch()) continue;
      const QString name = QRegularExpression::escape(p.captured(1));
      if (body.contains(QRegularExpression("Has\\w*\\(\\s*" + name + "\\s*\\)"))) continue;
      for (const QString& lookup : lookups) {
        if (lookup == "Named") continue;
        const QRegularExpression passed("(?<!\\w)" + QRegularExpression::escape(lookup) +
                                        "\\(\\s*" + name + "\\s*[,)]");
        if (body.contains(passed)) {
          found.push_back({function, i, lookup});
          break;
        }
      }
    }
  }
  return found;
}

// The names `text` hands to one of `lookups` itself.
inline std::vector<TNameUse> DirectNamesInText(const QString& file, QString text,
                                               const QStringList& lookups) {
  // Comments go, keeping the line count; "http://" stays (no space before).
  static const QRegularExpression comment("(^|\\s)//[^\\n]*", QRegularExpression::MultilineOption);
  text.replace(comment, "\\1");
  QStringList alternatives;
  for (const QString& l : lookups) alternatives << QRegularExpression::escape(l);
  // (1) the lookup; (2) the map of Named; then the argument follows.
  const QString call = QString("(?<!\\w)(?:(%1)\\(|(?:platform::)?Named\\(\\s*(\\w+),)\\s*")
                           .arg(alternatives.join('|'));
  auto lineOf = [&text](qsizetype pos) { return int(text.left(pos).count('\n')) + 1; };
  std::vector<TNameUse> uses;
  auto add = [&](const QRegularExpressionMatch& m, const QString& name) {
    const QString lookup = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (m.captured(1).isEmpty() && !lookups.contains("Named")) return;
    uses.push_back({file, lineOf(m.capturedStart()), lookup, name});
  };

  const QRegularExpression literalArgument(call + "\"((?:[^\"\\\\]|\\\\.)*)\"");
  for (auto it = literalArgument.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    add(m, m.captured(3));
  }

  // Tables of literals: `X[] = {"a", "b"}`, `std::array<const char*, 5> X = {...}`,
  // `BandNamesArray X{...}`.
  std::map<QString, QStringList> tables;
  static const QRegularExpression table(
      "(\\w+)\\s*(?:\\[\\w*\\])?\\s*=?\\s*\\{((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\"\\s*,?)+)\\}");
  for (auto it = table.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    tables[m.captured(1)] = QuotedLiterals(m.captured(2));
  }
  for (const auto& [name, literals] : tables) {
    const QRegularExpression indexed(call + QRegularExpression::escape(name) + "\\s*\\[");
    for (auto it = indexed.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      for (const QString& literal : literals) add(m, literal);
    }
  }

  // Loops over a brace list or a table, the variable handed to a lookup.
  static const QRegularExpression loop(
      "for \\(const (?:char\\*|auto\\*?|QString&?|char\\* const) (\\w+) "
      ":\\s*(\\{[^{}]*\\}|\\w+)\\)");
  for (auto it = loop.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString range = m.captured(2);
    QStringList literals;
    if (range.startsWith('{'))
      literals = QuotedLiterals(range);
    else if (tables.count(range))
      literals = tables[range];
    if (literals.isEmpty()) continue;
    const QString body = LoopBody(text, m.capturedEnd());
    const QRegularExpression passed(call + QRegularExpression::escape(m.captured(1)) + "\\s*[,)]");
    for (auto use = passed.globalMatch(body); use.hasNext();) {
      const auto u = use.next();
      const QString lookup = u.captured(1).isEmpty() ? u.captured(2) : u.captured(1);
      if (u.captured(1).isEmpty() && !lookups.contains("Named")) continue;
      for (const QString& literal : literals)
        uses.push_back({file, lineOf(m.capturedStart()), lookup, literal});
    }
  }
  return uses;
}

// Every name `text` hands to one of `lookups` (function names, such as
// "Command" or "form.Control"; "Named" stands for platform::Named with the
// map as its first argument), directly or through a forwarder of the text;
// a use through a forwarder names the lookup it reaches.
inline std::vector<TNameUse> NamesInText(const QString& file, QString text,
                                         const QStringList& lookups) {
  static const QRegularExpression comment("(^|\\s)//[^\\n]*", QRegularExpression::MultilineOption);
  text.replace(comment, "\\1");
  const std::vector<TForwarder> forwarders = ForwardersInText(text, lookups);
  // A forwarder of its first parameter is a lookup of its own, reached by
  // every form above; its uses name the lookup it stands for.
  QStringList all = lookups;
  std::map<QString, QString> reaches;
  for (const TForwarder& f : forwarders)
    if (f.Index == 0) {
      all << f.Name;
      reaches[f.Name] = f.Lookup;
    }
  std::vector<TNameUse> uses = DirectNamesInText(file, text, all);
  for (TNameUse& use : uses)
    for (int hops = 0; hops < 4 && reaches.count(use.Lookup); ++hops)
      use.Lookup = reaches[use.Lookup];
  // A later parameter: the literal in that place of each call.
  auto lineOf = [&text](qsizetype pos) { return int(text.left(pos).count('\n')) + 1; };
  for (const TForwarder& f : forwarders) {
    if (f.Index == 0) continue;
    const QRegularExpression call("(?<![\\w:])" + QRegularExpression::escape(f.Name) + "\\(");
    for (auto it = call.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      const QStringList args = CallArguments(text, m.capturedEnd() - 1);
      if (f.Index >= args.size() || !args[f.Index].startsWith('"')) continue;
      const QStringList literals = QuotedLiterals(args[f.Index]);
      if (literals.size() == 1)
        uses.push_back({file, lineOf(m.capturedStart()), f.Lookup, literals.front()});
    }
  }
  return uses;
}

inline std::vector<TNameUse> NamesLookedUp(const QString& path, const QStringList& lookups) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return NamesInText(path, QString::fromUtf8(f.readAll()), lookups);
}

}  // namespace platform::testing
