#pragma once
// One object record's body (the pairs after its name) as a stream, followed by the next
// record's name pair so that a test sees whether the reader gave it back.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../dxf_builders.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/stream_reader.hpp"

namespace drevanto::testing {

struct ObjectRecordRun {
  std::string text;
  std::unique_ptr<io::dxf::reader::DxfStreamReader> stream;
  std::unique_ptr<io::dxf::reader::SectionReader> sr;

  explicit ObjectRecordRun(TextPairs body, bool with_next = true) {
    if (with_next) body.push_back({0, "NEXT"});
    text = dxf_text(body);
    stream = std::move(*io::dxf::reader::open_dxf_stream(as_bytes(text)));
    sr = std::make_unique<io::dxf::reader::SectionReader>(*stream);
  }
  // The reader stopped before the next record's name pair.
  void expect_next_record() {
    auto p = stream->read_pair();
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->has_value());
    EXPECT_EQ((*p)->code, 0);
    EXPECT_EQ((*p)->value, "NEXT");
  }
};

}  // namespace drevanto::testing
