#pragma once

#include "framework/TApplication.h"

#include <QTest>

// A test program whose application object is the program's own.
#define QMARU_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char** argv) {                                                              \
        Q_INIT_RESOURCE(qmaru);                                                                    \
        TApplication application(argc, argv);                                                      \
        application.SetTitle(QStringLiteral("Ｑ丸"));                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
