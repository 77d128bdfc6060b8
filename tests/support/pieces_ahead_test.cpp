#include "support/pieces_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kCapacity = 64;

// Piece i is the text "<i>." repeated i % 5 + 1 times, so pieces differ in length.
std::string ExpectedPiece(size_t index) {
  std::string piece;
  for (size_t repeat = 0; repeat <= index % 5; ++repeat)
    piece += std::to_string(index) + ".";
  return piece;
}

// Makes the pieces and records the order they were made in.
struct Maker {
  std::vector<size_t> made;
  PiecesAhead::Make Function() {
    return [this](size_t index, char* into) {
      const std::string piece = ExpectedPiece(index);
      std::memcpy(into, piece.data(), piece.size());
      made.push_back(index);
      return piece.size();
    };
  }
};

std::vector<size_t> Indices(size_t from, size_t to) {
  std::vector<size_t> indices;
  for (size_t index = from; index < to; ++index)
    indices.push_back(index);
  return indices;
}

TEST(PiecesAhead, EveryPieceComesOnceInOrderThenNothing) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, PiecesAhead::kSlots,
                             PiecesAhead::kSlots + 1, size_t{37}}) {
    SCOPED_TRACE(count);
    Maker maker;
    PiecesAhead pieces(count, kCapacity, maker.Function());
    for (size_t index = 0; index < count; ++index)
      ASSERT_EQ(pieces.Next(), ExpectedPiece(index));
    EXPECT_EQ(pieces.Next(), "");
    EXPECT_EQ(pieces.Next(), "");
    EXPECT_EQ(maker.made, Indices(0, count));
  }
}

// Made ahead while the piece handed out last is still being sent: the
// others fill every free buffer, and the one in use is never written.
TEST(PiecesAhead, MakingAheadFillsTheFreeBuffersAndSparesTheOneInUse) {
  Maker maker;
  PiecesAhead pieces(100, kCapacity, maker.Function());
  // Before the first piece is handed out every buffer is free.
  size_t ahead = 0;
  while (pieces.MakeOneAhead())
    ++ahead;
  EXPECT_EQ(ahead, PiecesAhead::kSlots);

  const std::string_view first = pieces.Next();
  EXPECT_EQ(first, ExpectedPiece(0));
  EXPECT_FALSE(pieces.MakeOneAhead());  // piece 0 is in use

  const std::string_view second = pieces.Next();  // piece 0 is done with
  EXPECT_TRUE(pieces.MakeOneAhead());
  EXPECT_FALSE(pieces.MakeOneAhead());
  EXPECT_EQ(second, ExpectedPiece(1));  // untouched while in use
  EXPECT_EQ(maker.made, Indices(0, PiecesAhead::kSlots + 1));

  for (size_t index = 2; index < 100; ++index) {
    ASSERT_EQ(pieces.Next(), ExpectedPiece(index));
    pieces.MakeOneAhead();
  }
  EXPECT_EQ(pieces.Next(), "");
  EXPECT_FALSE(pieces.MakeOneAhead());
  EXPECT_EQ(maker.made, Indices(0, 100));
}

TEST(PiecesAhead, NothingIsMadeAheadOfTheLastPiece) {
  Maker maker;
  PiecesAhead pieces(3, kCapacity, maker.Function());
  EXPECT_TRUE(pieces.MakeOneAhead());
  EXPECT_TRUE(pieces.MakeOneAhead());
  EXPECT_TRUE(pieces.MakeOneAhead());
  EXPECT_FALSE(pieces.MakeOneAhead());
  EXPECT_EQ(pieces.Next(), ExpectedPiece(0));
  EXPECT_EQ(pieces.Next(), ExpectedPiece(1));
  EXPECT_EQ(pieces.Next(), ExpectedPiece(2));
  EXPECT_EQ(pieces.Next(), "");
  EXPECT_EQ(maker.made, Indices(0, 3));
}

}  // namespace
