// Pairing entries with the cards of the last sync, deciding each pair, and pairing what is new.
#include "tools/telcsv/sync_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "teledit/directory_fit.h"
#include "teledit/directory_store.h"
#include "tools/telcsv/card_merge.h"

namespace telcsv {

namespace {

using teledit::DirNode;
using teledit::RecordFields;

std::string body_of(const DirNode& n) { return {reinterpret_cast<const char*>(n.body), n.body_size()}; }

std::string record_of(const RecordFields& f) {
  std::vector<uint8_t> body = teledit::body_bytes(f);
  return {body.begin(), body.end()};
}

RecordFields fields_of(const std::string& record) {
  return teledit::read_fields(reinterpret_cast<const uint8_t*>(record.data()), record.size());
}

// The last name and initials, by which a changed entry is still the same person.
std::string name_key(const std::string& record) {
  RecordFields f = fields_of(record);
  return f.last_name + '\n' + f.initials[0] + f.initials[1];
}

std::string who(const RecordFields& f) {
  std::string initials = std::string(f.initials, 2);
  while (!initials.empty() && initials.back() == ' ') initials.pop_back();
  return f.last_name + (initials.empty() ? "" : ", " + initials);
}

struct Entry {
  DirNode* node;  // null once removed from the directory
  std::string record;
  bool paired = false;
};

class Planner {
 public:
  Planner(teledit::DirectoryList& dir, const std::vector<VdirCard>& cards, const SyncState& last, const NewUid& new_uid)
      : dir_(dir), last_(last), new_uid_(new_uid) {
    for (const VdirCard& c : cards) cards_.emplace(c.file, &c);
    for (DirNode* n = dir.head(); n; n = n->next) entries_.push_back({n, body_of(*n)});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      by_record_.emplace(entries_[i].record, i);
      by_name_.emplace(name_key(entries_[i].record), i);
    }
    plan_.state.folder = last.folder;
  }

  SyncPlan run(const std::vector<VdirCard>& cards) {
    std::vector<Entry*> match = entries_of_pairs();
    for (std::size_t i = 0; i < last_.pairs.size(); ++i) decide(last_.pairs[i], match[i]);
    pair_new_entries(cards);
    for (const VdirCard& c : cards)
      if (!known_.contains(c.file)) take_new_card(c);
    return std::move(plan_);
  }

 private:
  const VdirCard* card(const std::string& file) const {
    auto at = cards_.find(file);
    return at == cards_.end() ? nullptr : at->second;
  }
  const CardMapping& mapping(const VdirCard& c) {
    auto at = mappings_.find(c.file);
    if (at == mappings_.end()) at = mappings_.emplace(c.file, card_entry(parse_card(c.text))).first;
    return at->second;
  }
  Entry* take(const std::unordered_multimap<std::string, std::size_t>& index, const std::string& key) {
    auto [from, to] = index.equal_range(key);
    for (auto at = from; at != to; ++at)
      if (!entries_[at->second].paired) {
        entries_[at->second].paired = true;
        return &entries_[at->second];
      }
    return nullptr;
  }

  // Each pair's entry now: by its record, by its card's record, by its name, in that order, so
  // that an unchanged entry is never taken for a changed one of the same name.
  std::vector<Entry*> entries_of_pairs() {
    std::vector<Entry*> match(last_.pairs.size(), nullptr);
    for (std::size_t i = 0; i < match.size(); ++i) {
      known_.insert(last_.pairs[i].file);
      match[i] = take(by_record_, last_.pairs[i].entry);
    }
    for (std::size_t i = 0; i < match.size(); ++i) {
      const VdirCard* c = card(last_.pairs[i].file);
      if (!match[i] && c && mapping(*c).mapped) match[i] = take(by_record_, record_of(mapping(*c).fields));
    }
    for (std::size_t i = 0; i < match.size(); ++i)
      if (!match[i]) match[i] = take(by_name_, name_key(last_.pairs[i].entry));
    return match;
  }

  void keep(const std::string& file, const std::string& text, const std::string& record) {
    plan_.state.pairs.push_back({file, content_hash(text), record});
  }
  void write(const std::string& file, const std::string& text, const std::string& record) {
    plan_.writes.push_back({file, text});
    keep(file, text, record);
  }
  // The card with the entry's version of what it maps to.
  void write_merged(const std::string& file, const VdirCard& c, const Entry& e) {
    std::string merged = merged_card(parse_card(c.text), fields_of(e.record));
    if (merged == c.text) return keep(file, c.text, e.record);
    write(file, merged, e.record);
  }
  void conflict(const RecordFields& f, const std::string& file, const std::string& what) {
    plan_.conflicts.push_back("conflict: " + who(f) + " (card " + file + "): " + what);
  }
  void refuse(const VdirCard& c, const std::string& name, const std::string& reason) {
    plan_.refusals.push_back("card " + c.file + (name.empty() ? "" : " (" + name + ")") + ": " + reason +
                             "; it is left as it is");
  }

  // An entry put into the directory at its place while the directory is below its limit, and
  // kept only where the editor would still load the directory whole.
  bool put(const RecordFields& f) {
    if (dir_.size() >= teledit::kLargestLimit) return false;
    std::vector<uint8_t> body = teledit::body_bytes(f);
    DirNode* n = dir_.insert(static_cast<uint8_t>(body.size() + 1), f.last_name.data(),
                             static_cast<int>(f.last_name.size()), f.initials);
    std::copy(body.begin(), body.end(), n->body);
    if (dir_.size() >= teledit::kLargestLimit &&
        teledit::editor_fit(teledit::directory_bytes(dir_)) != teledit::Fit::whole) {
      dir_.remove(n);
      return false;
    }
    plan_.directory_changed = true;
    return true;
  }
  bool put_from(const VdirCard& c, const CardMapping& m) {
    if (put(m.fields)) return true;
    refuse(c, who(m.fields), "the directory would pass its limit of " + std::to_string(teledit::kLargestLimit) + " characters");
    return false;
  }
  void remove(Entry& e) {
    dir_.remove(e.node);
    e.node = nullptr;
    plan_.directory_changed = true;
  }

  void decide(const SyncPair& pair, Entry* e) {
    const VdirCard* c = card(pair.file);
    bool entry_changed = e && e->record != pair.entry;
    bool card_changed = c && content_hash(c->text) != pair.card_hash;
    if (!e && !c) return;  // deleted on both sides
    if (e && c && !entry_changed && !card_changed) return keep(pair.file, c->text, pair.entry);
    if (e && c && !card_changed) return write_merged(pair.file, *c, *e);
    if (!c) {
      if (!entry_changed) {
        remove(*e);
        ++plan_.entries_deleted;
        return;
      }
      conflict(fields_of(e->record), pair.file,
               "changed in the directory, its card deleted: the entry stays and goes to a new card");
      e->paired = false;
      return;
    }
    if (!e && !card_changed) {
      plan_.deletions.push_back(pair.file);
      return;
    }
    const CardMapping& m = mapping(*c);
    if (!e) {
      conflict(fields_of(pair.entry), pair.file,
               "deleted in the directory, its card changed: the card stays and its entry comes back");
      if (!m.mapped) return refuse(*c, "", m.reason);
      if (put_from(*c, m)) keep(pair.file, c->text, record_of(m.fields));
      return;
    }
    if (!m.mapped) {
      // The entry stays as it is, the card too, and the pair as it was: named again next time.
      if (entry_changed) conflict(fields_of(e->record), pair.file, "changed on both sides");
      refuse(*c, who(fields_of(e->record)), m.reason);
      plan_.state.pairs.push_back(pair);
      return;
    }
    std::string card_record = record_of(m.fields);
    if (card_record == e->record) return keep(pair.file, c->text, e->record);  // the same on both sides
    // The card changed only where the entry does not map to (an e-mail added): no conflict.
    if (card_record == pair.entry) return write_merged(pair.file, *c, *e);
    if (!entry_changed) {
      // Changed on the card only: its version takes the entry's place.
      remove(*e);
      if (put_from(*c, m)) {
        ++plan_.entries_changed;
        return keep(pair.file, c->text, card_record);
      }
      put(fields_of(e->record));
      plan_.state.pairs.push_back(pair);
      return;
    }
    conflict(
        fields_of(e->record), pair.file,
        "changed on both sides: the card stays as it is, and its version is added to the directory beside " "the entry as it is there");
    if (put_from(*c, m)) {
      ++plan_.entries_added;
      keep(pair.file, c->text, card_record);
    } else {
      plan_.state.pairs.push_back(pair);
    }
  }

  // Entries no card holds: a card not yet paired that maps to the same record is theirs (a first
  // sync of two filled sides, or one stopped before the state was kept); else a new card.
  void pair_new_entries(const std::vector<VdirCard>& cards) {
    std::unordered_multimap<std::string, const VdirCard*> unpaired;
    for (const VdirCard& c : cards)
      if (!known_.contains(c.file) && mapping(c).mapped) unpaired.emplace(record_of(mapping(c).fields), &c);
    std::unordered_set<std::string> taken_names;
    for (const VdirCard& c : cards) taken_names.insert(c.file);
    for (Entry& e : entries_) {
      if (e.paired || !e.node) continue;
      e.paired = true;
      if (auto at = unpaired.find(e.record); at != unpaired.end()) {
        known_.insert(at->second->file);
        keep(at->second->file, at->second->text, e.record);
        unpaired.erase(at);
        continue;
      }
      std::string uid, file;
      do {
        uid = new_uid_();
        file = uid + ".vcf";
      } while (!taken_names.insert(file).second);
      write(file, new_card(fields_of(e.record), uid), e.record);
    }
  }
  void take_new_card(const VdirCard& c) {
    const CardMapping& m = mapping(c);
    std::size_t named = plan_.refusals.size();
    if (m.holdable && put_from(c, m)) {
      ++plan_.entries_added;
      return keep(c.file, c.text, record_of(m.fields));
    }
    if (!m.holdable) refuse(c, m.mapped ? who(m.fields) : "", m.reason);
    LeftOut left{c.file, content_hash(c.text)};
    if (std::find(last_.left_out.begin(), last_.left_out.end(), left) != last_.left_out.end())
      plan_.refusals.resize(named);  // named already, when the card was found so
    plan_.state.left_out.push_back(left);
  }

  teledit::DirectoryList& dir_;
  const SyncState& last_;
  const NewUid& new_uid_;
  std::unordered_map<std::string, const VdirCard*> cards_;
  std::unordered_map<std::string, CardMapping> mappings_;
  std::vector<Entry> entries_;
  std::unordered_multimap<std::string, std::size_t> by_record_, by_name_;
  std::unordered_set<std::string> known_;  // cards of the last sync's pairs, and those paired since
  SyncPlan plan_;
};

}  // namespace

SyncPlan plan_sync(teledit::DirectoryList& dir, const std::vector<VdirCard>& cards, const SyncState& last,
                   const NewUid& new_uid) {
  return Planner(dir, cards, last, new_uid).run(cards);
}

}  // namespace telcsv
