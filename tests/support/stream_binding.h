// The find-stream functions bound as the program binds them at start-up,
// for as long as the object lives; the seams and the kernel32 table are
// put back as the system's afterwards.
#pragma once

#include "platform/testseam.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace testsupport {

class StreamFunctionsBound {
public:
    StreamFunctionsBound()
    {
        platform::testseam::Reset();
        ads::BindStreamFunctions();
    }
    ~StreamFunctionsBound()
    {
        ads::ReleaseStreamFunctions();
        platform::testseam::Reset();
        ads::Kernel32() = ads::SystemKernel32();
    }
    StreamFunctionsBound(const StreamFunctionsBound&) = delete;
    StreamFunctionsBound& operator=(const StreamFunctionsBound&) = delete;
};

} // namespace testsupport
