#pragma once

#include "ToneProbe.h"

#include <QTest>
#include <memory>

// For a test case's initTestCase: skips the case outside tests/rig/with-rig, and otherwise sets
// the std::unique_ptr `probe` listening to the rig's sink, failing the case when it cannot. A
// macro, since QSKIP and QVERIFY2 end the function they stand in.
#define QMARU_LISTEN_TO_RIG_SINK(probe)                                                            \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))                                           \
            QSKIP("needs the test rig's sound server (tests/rig/with-rig)");                       \
        (probe) = std::make_unique<testsupport::ToneProbe>();                                      \
        QVERIFY2((probe)->isReady(), (probe)->error().c_str());                                    \
    } while (false)
