#pragma once
// The rows of marvenna-nmea: after a header row, one tab-separated row per input line with
// what navState holds after the sentence parser read the line (the columns are those of the
// tool's --help).
//
// Most rows repeat most of the row before, so a RowWriter keeps every column as text and
// formats it again only when its value may have changed: the UTC text, the satellite table
// and the DOP texts when ParseSentence has written them (its change mask), the satellite
// entries one by one, the other texts and reals when they differ from the last row's. Rows
// are built in a block buffer of the writer's own and handed to a RowSink a block at a time.
// Once the buffers have grown to the longest texts seen, a row allocates nothing (a changed
// wide text longer than a short string's room passes through one allocation on its way).
//
// Because the UTC text, the satellite table and the DOP texts follow the change masks, a
// RowWriter must be handed the mask of every ParseSentence since its last row: a state
// written by other means (a test that assigns navState) needs a new RowWriter. A writer reads
// navState and gnssSky (the user-interface thread's), or a copy of them that its own thread
// keeps up to date (tools/NmeaPipeline.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"

namespace marvenna::nmea {

// Room for FormatFixed9's text of any double: the 309 integer digits of the largest, sign,
// point and nine decimals, and a margin.
inline constexpr size_t Fixed9Room = 330;

// `value` as C's printf "%.9f" writes it in the "C" locale: exact decimal value rounded to
// nine decimals (exact ties to even), "-" on negative values including -0, "inf", "-inf",
// "nan", "-nan". Writes no terminating zero; returns the end of the text.
char* FormatFixed9(double value, char (&out)[Fixed9Room]);

// Receives the writer's blocks in order. A sink that fails says so from failed(); the writer
// then stops handing it blocks.
class RowSink {
  public:
    virtual void write(std::string_view block) = 0;
    virtual bool failed() const { return false; }

  protected:
    ~RowSink() = default;
};

class RowWriter {
  public:
    // `withTarget` adds distance and course to the go-to target, `withOwn` the values of the
    // program's own sentences. The rows are those of `state` and `sky`. `sink`, `state` and
    // `sky` must outlive the writer.
    RowWriter(RowSink& sink, bool withTarget, bool withOwn, const NavState& state = navState,
              const GnssSky& sky = gnssSky);
    // Hands what is left to the sink.
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // The satellites column from then on: the multi-GNSS table (core/Gnss.h) in place of the
    // GP table, each entry with its constellation's letter before its prn ("R72,45,120,40,1").
    void useGnssSky(bool on) { gnss_ = on; }

    // The header row, starting with "#".
    void header();
    // The row of a line that ParseSentence read as `code` with the change mask `changed`,
    // from the state as it is now.
    void row(SentenceCode code, ParseChanges changed);
    // Hands the rows written so far to the sink.
    void flush();

    // Size of one block [bytes]; a row longer than a block gets a block of its own size.
    static constexpr size_t BlockSize = 64 * 1024;

  private:
    // A column kept as text, with spare bytes after it so that short texts can be copied
    // in whole 16-byte pieces.
    class Text {
      public:
        static constexpr size_t Slack = 16;
        Text() : bytes_(Slack) {}
        const char* data() const { return bytes_.data(); }
        size_t size() const { return size_; }
        void assign(std::string_view text);
        // Room for `size` bytes (plus the slack) to write into; set the size after.
        char* room(size_t size);
        void setSize(size_t size) { size_ = size; }

      private:
        std::vector<char> bytes_;
        size_t size_ = 0;
    };

    class RealColumn {
      public:
        const Text& text(double value);

      private:
        bool valid_ = false;
        uint64_t bits_ = 0;
        Text text_;
    };

    class WideColumn {
      public:
        // Formatted again when `value` differs from the last one.
        const Text& text(const WideText& value);
        // Looked at only when the parser `changed` it, and formatted again when it differs.
        const Text& text(const WideText& value, bool changed);

      private:
        void format(const WideText& value);

        bool valid_ = false;
        WideText last_;
        std::string utf8_;
        Text text_;
    };

    // The satellite table: entries up to the first with prn 0, each "prn,el,az,snr,used",
    // separated by spaces. Each entry's text is kept apart and formatted again only when the
    // entry changed; the entries at the start that are those of the last build keep their
    // place in the column (a GSV cycle grows the table four entries a sentence, and a GSA
    // leaves it as it was).
    class SatelliteColumn {
      public:
        const Text& text(const SatelliteEntry (&table)[SatelliteCount], bool changed);

      private:
        struct Entry {
            bool valid = false;
            int32_t prn = 0, elevation = 0, azimuth = 0, snr = 0;
            bool used = false;
            uint8_t size = 0;
            uint16_t end = 0;  // where its text ends in the column of the last build
            // Five numbers of at most 11 characters, four commas and the flag fit in 64.
            std::array<char, 64> text{};
        };
        bool valid_ = false;
        int builtCount_ = 0;  // entries in the column of the last build
        std::array<Entry, SatelliteCount> entries_{};
        Text text_;
    };

    class UtcColumn {
      public:
        const Text& text(const char (&utc)[UtcTextRoom], bool changed);

      private:
        bool valid_ = false;
        Text text_;
    };

    // The multi-GNSS satellites column, formatted again when the parser wrote satellites.
    const Text& gnssText(bool changed);

    // Brings the columns of the program's own sentences up to date; returns their size.
    size_t refreshOwn();
    // Writes those columns, each after a tab.
    char* putOwn(char* p);
    // Makes sure `size` bytes are free in the block, handing the full block on first.
    char* reserve(size_t size);

    RowSink& sink_;
    const NavState& state_;
    const GnssSky& sky_;
    bool withTarget_;
    bool withOwn_;
    std::vector<char> block_;
    size_t used_ = 0;

    UtcColumn utc_;
    RealColumn fixColat_, fixWest_, posColat_, posWest_, mapEdge_[4];
    WideColumn hdop_, vdop_, wptTitle_, wptPath_, calMapName_, neighbour_[4];
    SatelliteColumn satellites_;
    bool gnss_ = false;
    bool gnssValid_ = false;
    Text gnssText_;
};

}  // namespace marvenna::nmea
