// Never compiled: the layer check of Qt modules must find this include.
#pragma once
#include <QtWebEngineWidgets/QWebEngineView>
