#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/dxf/code_page/legacy_encoding.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/chunked_list.hpp"
#include "types/handle_table.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dxf::writer {

// Told of each piece of text a writer keeps apart, in order, as soon as it is kept: the text can
// go out while the rest is still being formatted. A piece stays where it is, unchanged, until
// the writer has called `settle`, which returns once the sink reads none of them any more.
class PieceSink {
 public:
  virtual ~PieceSink() = default;
  virtual void take(std::string_view piece) = 0;
  virtual void settle() = 0;
  // How much of what it was given, from the start, the sink holds for good: the writer frees
  // those pieces and reads them back should it need them again. None unless a sink says so.
  virtual std::uint64_t held_for_good() const { return 0; }
  // Returns once the sink holds at least `bytes` for good, or once it never will (it holds none
  // for good, or holding failed): a writer ahead of its sink waits rather than piling up text.
  virtual void wait_until_held(std::uint64_t bytes) { (void)bytes; }
  // The bytes it was given from `at` on, into `into`; false when they cannot be read.
  virtual bool read_back(std::uint64_t at, std::span<char> into) {
    (void)at;
    (void)into;
    return false;
  }
};

// Writes DXF group-code/value lines, each ending in CR LF, at the end of one in-memory buffer.
// The buffer belongs to the caller; the writer only appends. A writer told to keep parts apart
// keeps large joined parts, and its buffer every 256 KB or so, as pieces of their own instead
// (take_text hands them over). Strings go out as UTF-8, or in the
// legacy code page when one is given, with "\U+XXXX" for characters the page cannot hold. Primitives never fail on their own
// (they return the writer result so that every caller handles failures the same way).
class DxfTextWriter {
 public:
  // The size past which the buffer of a writer that keeps parts apart is cut, and the room it
  // is given after a cut. The cut comes at the first record begun past the size, or at the
  // first pair past it that the room cannot hold: a record larger than the room spans pieces,
  // rather than being copied as the buffer doubles. Pieces of a megabyte kept two or three of
  // them alive on one thread while the file's thread wrote the one before: 2-4 MB of the peak.
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  static constexpr std::size_t kPieceRoom = kPieceBytes + (std::size_t{64} << 10);
  // The most text sent to a sink that holds text for good that the writer keeps while the sink
  // has yet to hold it.
  static constexpr std::size_t kMostUnheld = std::size_t{16} << 20;
  // The text the program keeps before it sends any: a small drawing's text is written whole at
  // the end, as writing it on a thread of its own costs more than writing ahead saves.
  static constexpr std::size_t kSendFloor = std::size_t{2} << 20;
  // The same once the file's thread was started ahead, for a large text: with references mended
  // as they are written, no edit comes back to the text sent, and sending from the first piece
  // on kept 2 MB less (civil3dtools, contoso).
  static constexpr std::size_t kSendFloorStarted = kPieceBytes;

  explicit DxfTextWriter(std::string& out, std::optional<LegacyEncoding> encoding = std::nullopt)
      : out_(out), encoding_(encoding) {}

  DxfTextWriter(const DxfTextWriter&) = delete;
  DxfTextWriter& operator=(const DxfTextWriter&) = delete;
  ~DxfTextWriter() { settle_sink(); }

  const std::optional<LegacyEncoding>& encoding() const { return encoding_; }
  // Bytes written, the pieces kept apart included.
  std::size_t size() const { return kept_size_ + out_.size(); }

  // Every write fails once the buffer holds more than `bytes`, so a runaway output stops early.
  void set_size_limit(std::size_t bytes) { size_limit_ = bytes; }
  bool over_size_limit() const { return size() > size_limit_; }

  // From now on, parts joined by join_part stay the strings they were written into, behind the
  // text before them, instead of being copied into the buffer: the copy, and the fresh pages of
  // a buffer as large as the file, are saved. The buffer then holds only the text after the last
  // such part until take_text.
  // The buffer itself is then cut into pieces too, past kPieceBytes: the text goes to the sink
  // as it is written, and the buffer never holds the whole file.
  // `piece_bytes` and `piece_room` set where the buffer is cut and the room it is given after a cut.
  void keep_parts_apart(std::size_t piece_bytes = kPieceBytes, std::size_t piece_room = kPieceRoom) {
    keep_parts_apart_ = true;
    piece_bytes_ = piece_bytes;
    piece_room_ = piece_room;
  }
  bool keeps_parts_apart() const { return keep_parts_apart_; }
  // The whole text in order, in pieces (the caller's buffer, emptied, holds none of it after).
  std::vector<std::string> take_text();
  // Each piece kept apart from now on goes to the sink too, in order, once the pieces kept hold
  // `from_size` bytes (all that came before then goes at once); the sink must outlive the writer.
  void send_pieces_to(PieceSink* sink, std::size_t from_size = 0) {
    sink_ = sink;
    send_floor_ = from_size;
  }
  // About the most text that parts joined into this writer may hold formatted ahead of the next
  // one to join (the parts' count is what bounds them; none by default).
  void set_parts_ahead_bytes(std::size_t bytes) { parts_ahead_bytes_ = bytes; }
  std::size_t parts_ahead_bytes() const { return parts_ahead_bytes_; }
  // How much of the text, from its start, the sink was given and still stands as given: a
  // rewind or a mending edit inside what was sent makes the rest differ.
  std::size_t sent_and_unchanged() const { return std::min(sent_size_, changed_from_); }
  // How much of the text, from its start, only the sink holds: take_text leaves it out.
  std::size_t released_size() const { return released_size_; }
  // A piece that only the sink held could not be read back: the text is not whole.
  bool lost_text() const { return lost_; }

  // Text with carets followed by a space and line breaks as "\P".
  [[nodiscard]] WriteResult write_string(std::int32_t code, std::string_view text);
  // Text in caret form: "^ " for a caret, "^M", "^J" and "^I" for CR, LF and tab.
  [[nodiscard]] WriteResult write_string_caret(std::int32_t code, std::string_view text);
  [[nodiscard]] WriteResult write_i16(std::int32_t code, std::int16_t value);
  [[nodiscard]] WriteResult write_i32(std::int32_t code, std::int32_t value);
  [[nodiscard]] WriteResult write_i64(std::int32_t code, std::int64_t value);
  [[nodiscard]] WriteResult write_byte(std::int32_t code, std::uint8_t value);
  [[nodiscard]] WriteResult write_bool(std::int32_t code, bool value);
  [[nodiscard]] WriteResult write_handle(std::int32_t code, Handle value);
  [[nodiscard]] WriteResult write_double(std::int32_t code, double value);
  // All bytes as upper-case hexadecimal on one value line; callers split long data themselves.
  [[nodiscard]] WriteResult write_binary(std::int32_t code, std::span<const std::uint8_t> bytes);
  // Colour number as by write_i16: 256 by layer, 257 no colour, 0 by block, the index, or the
  // nearest palette index of a true colour.
  [[nodiscard]] WriteResult write_aci_color(std::int32_t code, const Color& color) {
    return write_i16(code, color.approximate_index());
  }
  [[nodiscard]] WriteResult write_point2(std::int32_t code, double x, double y);
  [[nodiscard]] WriteResult write_point2(std::int32_t code, const Vector2& p) { return write_point2(code, p.x, p.y); }
  [[nodiscard]] WriteResult write_point3(std::int32_t code, double x, double y, double z);
  [[nodiscard]] WriteResult write_point3(std::int32_t code, const Vector3& p) {
    return write_point3(code, p.x, p.y, p.z);
  }
  // The value line only: the text in the output encoding, then CR LF.
  [[nodiscard]] WriteResult write_encoded_line(std::string_view text);

  bool tracking() const { return tracking_; }
  std::size_t size_limit() const { return size_limit_; }

  // Appends what `part` wrote (a writer of the same encoding, empty when it began, with no sink)
  // with all it noted, as if it had been written here; `part` is left empty. The size limit is
  // not checked.
  void append_part(DxfTextWriter& part);
  // append_part, but a writer that keeps parts apart keeps the part's text apart as it is, its
  // pieces and its buffer each a piece of their own: parts joined one at a time are not copied.
  void join_part(DxfTextWriter& part);

  // From now on, note each record's own handle and where every handle reference stands, so
  // that references to records the file does not hold can be mended once it is complete.
  void track_references() { tracking_ = true; }

  // Mends every noted reference to a handle that no record of the buffer defines (an object
  // kind the output lacks, or a stale handle of the source): a reactor or extension-dictionary
  // handle is removed with its group pair (the whole 102 group once none is left), a droppable
  // entry is removed, an owner follows its record's rule, any other reference is rewritten as 0.
  // Returns how many references were mended; left_out_records() lists the records dropped.
  std::size_t clear_dangling_references();

  // Lets the document writer mend references as they are written (mend_ahead). Only a caller
  // that checks mended_ahead_wrongly() after the mend, and writes the text again when it is
  // true, allows it.
  void allow_mending_ahead() { ahead_allowed_ = true; }
  bool mending_ahead_allowed() const { return ahead_allowed_; }
  // From now on, a reference to a handle outside `held` is mended as it is written, as the mend
  // would mend it once the file is complete: written as 0, or left out with its reactor pair,
  // its whole group or its droppable entry. Then the mend finds nothing to change in the text
  // already sent, which would be read back and written again. Owners stay noted: their rule is
  // set once their record is written.
  //
  // A reference to a handle of `held` is then marked, once per handle, instead of noted: it needs
  // no mend while that handle's record is written, which held promises (a note of each held
  // 24 bytes a reference, a megabyte on a drawing of forty thousand).
  void mend_ahead(std::shared_ptr<const HandleSet> held);
  // mend_ahead with `whole`'s set and marks: for a part that `whole` joins.
  void mend_ahead_as(const DxfTextWriter& whole) {
    ahead_ = whole.ahead_;
    marked_ = whole.marked_;
  }
  const std::shared_ptr<const HandleSet>& mends_ahead() const { return ahead_; }
  // The text is wrong and must be written again without mending ahead: a handle mended ahead
  // names a record the file holds after all, or a handle marked instead of noted names none.
  // Known once clear_dangling_references has run.
  bool mended_ahead_wrongly() const { return ahead_wrong_; }

  struct LeftOutRecord {
    Handle handle = 0;
    std::string name;  // the text of its 0 line
    Handle owner = 0;
  };
  const std::vector<LeftOutRecord>& left_out_records() const { return left_out_; }

  // A point of the output to go back to, dropping what was written after it.
  struct Mark {
    std::size_t size = 0;
    std::size_t references = 0;
    std::size_t records = 0;
    std::size_t groups = 0;
    std::size_t mended_ahead = 0;
  };
  Mark mark() const { return {size(), references_.size(), records_.size(), groups_.size(), mended_ahead_.size()}; }
  void rewind(const Mark& m);

  // What becomes of a record when its owner, the first 330 outside a 102 group, names a
  // record the file does not hold.
  enum class OwnerRule : std::uint8_t {
    Clear,    // the owner is written as 0
    Replace,  // the replacement handle is written instead (0 when it is not held either)
    Drop,     // the record is left out, and so are the records of this rule that it owns
  };
  // Applies to the first record begun after the mark.
  void set_owner_rule(const Mark& at, OwnerRule rule, Handle replacement = 0);
  // Whether a handle written under `code` is noted: a record's own (5, 105) or a reference.
  static constexpr bool notes_handle_code(std::int32_t code) {
    return code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 ||
           code == 481;
  }
  // The group pair(s) written since `start` (a buffer size) go away with the last reference
  // when that reference turns out to name nothing, instead of leaving a 0 behind: a
  // dictionary's name and entry handle.
  void drop_with_last_reference(std::size_t start);

 private:
  // The notes of `part`, whose text stands at `at` of the buffer, then `part` emptied.
  void take_part_notes(DxfTextWriter& part, std::size_t at);
  void put_code_line(std::int32_t code);
  // A reference the held set lacks, mended as it is written (an owner is written and noted).
  [[gnu::cold]] WriteResult write_mended_ahead(std::int32_t code, Handle value);
  // The pair, noted when tracking.
  WriteResult put_handle(std::int32_t code, Handle value);
  // At most `most` bytes at the end of the buffer, written by `fill(char* at)`, which returns
  // their end: straight into the buffer's storage, with no staging copy.
  template <class Fill>
  void put_in_place(std::size_t most, Fill&& fill) {
    std::size_t at = out_.size();
    if (at + most > out_.capacity()) [[unlikely]] {
      make_room(most);
      at = out_.size();
    }
    // The size the callback is given goes unused: g++ 12's library passes the grown capacity.
    out_.resize_and_overwrite(at + most,
                              [&](char* p, std::size_t) { return static_cast<std::size_t>(fill(p + at) - p); });
  }
  void put_encoded_line(std::string_view text);
  void append_escaped(std::string_view text, bool caret_form);

  // Success, or the size-limit error once the buffer has grown past the limit (asked after every
  // value, so the test is inline).
  WriteResult grown() const {
    if (size() <= size_limit_) [[likely]]
      return {};
    return size_limit_error();
  }
  [[gnu::cold]] WriteResult size_limit_error() const;
  // A code line and a text that needs neither escape nor conversion.
  void put_plain_pair(std::int32_t code, std::string_view text);
  // A string pair, in the plain form or the caret form.
  WriteResult write_text(std::int32_t code, std::string_view text, bool caret_form);

  // The text written since the last part, then the pieces and the buffer of `part`, each kept
  // apart, in order; `part` keeps its notes.
  void keep_apart(DxfTextWriter& part);
  // One piece more behind the others, given to the sink when it follows all that was sent.
  void keep_piece(std::string piece);
  // Hands the pieces not yet sent to the sink, in order, once the text is past the floor.
  void send_kept();
  // The buffer becomes a piece of its own and starts again empty, at a pair's start.
  [[gnu::noinline]] void cut_piece();
  // Before a pair of at most `most` bytes that the buffer's room cannot hold: a writer that keeps
  // parts apart cuts the buffer once it is past the piece size, and below that gives it a whole
  // piece's room at once. Its pieces then take blocks of one size, where rooms grown by doubling
  // left blocks of every size that later buffers did not fit.
  [[gnu::cold]] void make_room(std::size_t most);
  // The whole text as one string, when the mending pass cannot work piece by piece.
  void gather();
  // Frees the first pieces kept apart that the sink holds for good and that stand as sent.
  void release_held();
  // Reads the freed pieces back from the sink, for a rewind or an edit that reaches them: those
  // that end after `from`, the first byte to be changed (all but empty first ones by default).
  void restore_released(std::size_t from = 0);

  // The sink is done with the pieces before any of them is changed, moved or freed.
  void settle_sink() {
    if (sink_ != nullptr) sink_->settle();
  }
  // Noted when the text from `at` on changes after some of it was sent.
  void note_change(std::size_t at) {
    if (at < sent_size_ && at < changed_from_) changed_from_ = at;
  }

  std::string& out_;
  // A deque: a piece the sink reads stays in place while more are kept.
  std::deque<std::string> kept_;
  std::size_t kept_size_ = 0;
  PieceSink* sink_ = nullptr;
  // The sizes of the first pieces of kept_, whose text was freed (they are empty), and their sum.
  std::vector<std::size_t> released_sizes_;
  std::size_t released_size_ = 0;
  bool lost_ = false;
  std::size_t sent_size_ = 0;
  std::size_t sent_pieces_ = 0;
  std::size_t send_floor_ = 0;
  std::size_t changed_from_ = SIZE_MAX;
  bool keep_parts_apart_ = false;
  // None unless parts are kept apart.
  std::size_t piece_bytes_ = SIZE_MAX;
  std::size_t piece_room_ = kPieceRoom;
  std::size_t size_limit_ = SIZE_MAX;
  std::size_t parts_ahead_bytes_ = SIZE_MAX;
  std::optional<LegacyEncoding> encoding_;
  std::string escape_scratch_;

  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // 32 bytes: a drawing notes about one per record.
  // A large drawing notes a few hundred thousand references: 24 bytes each, not 32.
  struct ReferenceMark {
    std::size_t offset = 0;  // of the value text in the buffer
    Handle value = 0;
    std::uint32_t group = kNone;  // the 102 group holding it
    std::uint32_t length : 5 = 0;  // a handle is at most 16 digits
    std::uint32_t droppable : 1 = 0;
    // How far before `offset` what goes with it starts, when `droppable`.
    std::uint32_t drop_back : 26 = 0;
  };
  static_assert(sizeof(ReferenceMark) == 24);
  static constexpr std::size_t kMostDropBack = (std::size_t{1} << 26) - 1;
  // One 0 line and what follows it up to the next one.
  struct RecordMark {
    std::size_t offset = 0;
    Handle handle = 0;
    Handle replacement = 0;
    std::uint32_t owner_reference = kNone;
    OwnerRule rule = OwnerRule::Clear;
    bool defines = false;
    bool owner_seen = false;
  };
  // A reactor or extension-dictionary group, which holds handles only.
  struct GroupMark {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t first_reference = 0;
    std::uint32_t references = 0;
  };
  void note_string(std::int32_t code, std::string_view text);
  void note_string_written();
  void note_handle(std::int32_t code, Handle value, std::size_t pair_start, std::size_t value_length);
  // A handle written under `code` now would be the current record's owner: its first 330
  // outside a group.
  bool is_owner_reference(std::int32_t code) const {
    return open_group_ == kNone && code == 330 && !records_.empty() && records_.back().defines &&
           !records_.back().owner_seen;
  }
  bool tracking_ = false;
  bool awaiting_definition_ = false;
  bool closing_group_ = false;
  std::uint32_t open_group_ = kNone;
  // In chunks: a large text's lists are neither regrown nor reserved ahead.
  ChunkedList<ReferenceMark> references_;
  ChunkedList<RecordMark> records_;
  ChunkedList<GroupMark> groups_;
  std::vector<LeftOutRecord> left_out_;
  bool ahead_allowed_ = false;
  bool ahead_wrong_ = false;
  std::shared_ptr<const HandleSet> ahead_;
  // The held handles referred to, a bit each below the held set's dense bound (shared by the
  // parts, which mark it at once); those past it, listed.
  class MarkedHandles;
  std::shared_ptr<MarkedHandles> marked_;
  ChunkedList<Handle> marked_past_;
  // The open group holds a marked reference: it does not go when the others were mended ahead.
  bool group_marked_ = false;
  // Every handle mended ahead, checked against the records once the file is complete (in chunks,
  // like the notes: a damaged drawing may mend one per record).
  ChunkedList<Handle> mended_ahead_;
  // Where the last pair ends when it was a handle mended ahead as 0: a droppable entry goes.
  std::size_t mended_ahead_end_ = SIZE_MAX;
  // Pairs of the open group left out ahead: the group goes whole when they were all it held.
  std::uint32_t group_mended_ahead_ = 0;
};

}  // namespace drevanto::io::dxf::writer
