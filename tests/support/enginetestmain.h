/*
 * Gives each engine test the same main: the engine's switches are set before the QApplication
 * exists, the application outlives its last closed window, and QTest runs the given class.
 * Programs with their own main call PrepareEngineProcess themselves.
 */
#pragma once

#include "app/options.h"

#include <QApplication>
#include <QTest>

// Qt WebEngine wants its switches set before the application exists.
inline void PrepareEngineProcess() {
    orvix::PrepareEngineForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

#define ORVIX_ENGINE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char* argv[]) {                                                             \
        PrepareEngineProcess();                                                                    \
        QApplication app(argc, argv);                                                              \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
