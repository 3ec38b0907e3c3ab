/*
 * Moves a network stream into the receive ring, one short step per pump() call. The state goes
 * from connecting to connected, then to dropped when the peer is gone, or from connecting straight
 * to failed; both end states are final. For gpsd, the blocks pass through a line filter on their
 * way to the ring.
 */
#include "gps/NetworkSource.h"

namespace marvenna::gps {

// The line state outlives the call: after a block "$GP", the next block "RMC\n{" passes its first
// four bytes and drops the brace.
size_t GpsdLineFilter::filter(const uint8_t* in, size_t size, uint8_t* out) {
    size_t passed = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = in[i];
        if (atLineStart_) {
            passing_ = byte == '$' || byte == '!';
            atLineStart_ = false;
        }
        if (passing_)
            out[passed++] = byte;
        if (byte == '\n')
            atLineStart_ = true;
    }
    return passed;
}

bool NetworkSource::pump(ReceiveRing& ring) {
    if (state_ == NetFailed || state_ == NetDropped)
        return false;

    if (state_ == NetConnecting) {
        if (!started_) {
            connection_.begin(address_, NetConnectTimeout);
            started_ = true;
        }
        const platform::ConnectStep step = connection_.advance(NetConnectSlice);
        if (step == platform::ConnectStep::Failed) {
            state_ = NetFailed;
            return false;
        }
        if (step == platform::ConnectStep::Pending)
            return false;
        if (address_.kind == platform::NetKind::Gpsd) {
            filter_.reset();
            if (!connection_.send(GpsdWatchCommand, NetConnectSlice)) {
                connection_.close();
                // Failed, not dropped: the source counts as connected only once gpsd has been sent
                // its watch command.
                state_ = NetFailed;
                return false;
            }
        }
        state_ = NetConnected;
    }

    size_t got = 0;
    const platform::ReadResult result = connection_.read(block_, sizeof block_, got);
    if (result == platform::ReadResult::Gone) {
        connection_.close();
        state_ = NetDropped;
        return false;
    }
    // No bytes this time; the state stays connected and the next step reads again.
    if (result != platform::ReadResult::Byte)
        return false;
    const uint8_t* bytes = block_;
    if (address_.kind == platform::NetKind::Gpsd) {
        got = filter_.filter(block_, got, passed_);
        bytes = passed_;
    }
    for (size_t i = 0; i < got; ++i) ring.put(bytes[i]);
    return true;  // the socket had bytes, even when the filter passed none of them
}

}  // namespace marvenna::gps
