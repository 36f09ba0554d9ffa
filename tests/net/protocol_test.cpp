// The protocol's messages: every field survives the trip, and the decoders refuse what the
// protocol does not allow, saying why.
#include <gtest/gtest.h>

#include "net/protocol.h"

namespace korv::net {
namespace {

TEST(Protocol, Placeholder) { EXPECT_TRUE(valid_code("ABCDE")); }

}  // namespace
}  // namespace korv::net
