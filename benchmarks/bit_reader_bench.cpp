// The bit reader on a realistic mix of record fields: flags, bit-coded shorts and longs, doubles
// (mostly full eight-byte values, some 0.0 / 1.0 short codes), points, handles, colours and short
// texts, at every bit alignment. Reports bytes of DWG data decoded per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace {

using namespace drevanto;
using namespace drevanto::io::dwg;

// One "record": the same field order the reader replays.
void write_record(DwgBitWriter& w, std::mt19937& rng, DxfVersion release) {
  std::uniform_int_distribution<int> small(0, 300);
  std::uniform_real_distribution<double> coord(-1e4, 1e4);
  w.write_bit(rng() & 1);
  w.write_2bits(static_cast<std::uint8_t>(rng() & 3));
  w.write_bit_short(static_cast<std::int16_t>(small(rng)));
  // About one value in four is a full 32-bit number and the others lie in 0 to 300, so the reader
  // meets both long and short codes.
  w.write_bit_long(static_cast<std::int32_t>(rng() % 4 == 0 ? rng() : small(rng)));
  w.write_handle(5, rng() % 0x10000);
  w.write_handle(4, rng() % 0x1000000);
  // Braces evaluate their items left to right, so the draws keep a fixed order. About one z in
  // three is 0.0.
  w.write_3bit_double({coord(rng), coord(rng), rng() % 3 == 0 ? 0.0 : coord(rng)});
  w.write_bit_double(rng() % 2 ? 1.0 : coord(rng));
  w.write_bit_double(coord(rng));
  w.write_byte(static_cast<std::uint8_t>(rng()));
  // CMC in the R2004 form without names.
  w.write_bit_short(0);
  // The top byte stays C3 and only the low byte varies: a draw ending in 0x34 gives 0xC3000034.
  // The zeros written before and after belong to the same colour, which read_record takes with one
  // call.
  w.write_bit_long(static_cast<std::int32_t>(0xC3000000u | (rng() & 0xFF)));
  w.write_byte(0);
  // A short text (layer or style name), code-page bytes before R2007.
  static const char* kNames[] = {"0", "Walls", "Dimensions", "Standard", "Hidden"};
  const std::string name = kNames[rng() % 5];
  // The length counts characters, not bytes: "Walls" writes 5, followed by 5 bytes before AC1021
  // and by 10 from it on.
  w.write_bit_short(static_cast<std::int16_t>(name.size()));
  for (const char c : name) {
    w.write_byte(static_cast<std::uint8_t>(c));
    // High byte of a UTF-16 little-endian unit; zero is right because the names are ASCII.
    if (release >= DxfVersion::AC1021) w.write_byte(0);
  }
}

// The stream has no marks between records, so the count travels with the bytes to tell the reader
// how many to replay.
struct Corpus {
  SharedBytes bytes;
  std::size_t records = 0;
};

// The fixed seed gives each run the same data. Records are not padded, so each starts at the bit
// where the last one ended, which mixes the alignments. The last record may run past the target.
Corpus make_corpus(DxfVersion release, std::size_t target_bytes) {
  std::mt19937 rng(12345);
  DwgBitWriter w(target_bytes + 256);
  Corpus c;
  while (w.position_in_bits() / 8 < target_bytes) {
    write_record(w, rng, release);
    ++c.records;
  }
  c.bytes = make_shared_bytes(w.to_bytes_snapshot());
  return c;
}

// Must mirror write_record field for field: one read out of step shifts all that follow. Adding to
// sink gives each result a use, so the compiler cannot drop the reads.
void read_record(DwgBitReader& r, std::uint64_t& sink) {
  sink += r.read_bit();
  sink += r.read_2bits();
  sink += static_cast<std::uint16_t>(r.read_bit_short());
  sink += static_cast<std::uint32_t>(r.read_bit_long());
  sink += r.read_handle_reference(0x100).handle;
  sink += r.read_handle_reference(0x100).handle;
  const Vector3 p = r.read_3bit_double();
  sink += static_cast<std::uint64_t>(p.x + p.y + p.z);
  sink += static_cast<std::uint64_t>(r.read_bit_double());
  sink += static_cast<std::uint64_t>(r.read_bit_double());
  sink += r.read_byte();
  sink += r.read_cm_color().palette_index();
  sink += r.read_variable_text().size();
}

void BM_RecordFieldMix(benchmark::State& state, DxfVersion release) {
  const Corpus corpus = make_corpus(release, 1 << 20);
  std::uint64_t sink = 0;
  for (auto _ : state) {
    DwgBitReader r(corpus.bytes, drevanto::io::dwg::family_or(release, DwgVersion::AC15), release);
    for (std::size_t i = 0; i < corpus.records; ++i) read_record(r, sink);
    if (r.has_error()) state.SkipWithError("reader failed");
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(corpus.bytes->size()));
  state.counters["records"] = static_cast<double>(corpus.records);
}
// The two releases lie on either side of the change from one to two bytes per text character.
BENCHMARK_CAPTURE(BM_RecordFieldMix, r2004, DxfVersion::AC1018)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordFieldMix, r2007, DxfVersion::AC1021)->Unit(benchmark::kMillisecond);

// Single bits: the floor of the per-read cost.
void BM_SingleBits(benchmark::State& state) {
  std::vector<std::uint8_t> data(1 << 20);
  std::mt19937 rng(7);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  const SharedBytes bytes = make_shared_bytes(std::move(data));
  for (auto _ : state) {
    DwgBitReader r(bytes, DwgVersion::AC18, DxfVersion::AC1018);
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < bytes->size() * 8; ++i) n += r.read_bit();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes->size()));
}
BENCHMARK(BM_SingleBits)->Unit(benchmark::kMillisecond);

// Bulk bytes at an odd bit offset, in 4 KiB runs.
void BM_UnalignedBulkBytes(benchmark::State& state) {
  // One byte more than 1 MiB: after the 3 skipped bits the runs still need 8 x 2^20 bits, and
  // without the extra byte the last run would come up 3 bits short.
  const SharedBytes bytes = make_shared_bytes(std::vector<std::uint8_t>((1 << 20) + 1, 0x5A));
  std::vector<std::uint8_t> out(4096);
  for (auto _ : state) {
    DwgBitReader r(bytes, DwgVersion::AC18, DxfVersion::AC1018);
    // From bit 3 on, each output byte is put together from two neighbouring input bytes.
    r.read_bits(3);
    for (std::size_t i = 0; i < (1 << 20) / out.size(); ++i) r.read_bytes_into(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_UnalignedBulkBytes)->Unit(benchmark::kMillisecond);

}  // namespace
