/*
 * Builds, publishes and tears down the objects the shell shares: application object, resources,
 * colour manager, pictogram maker, colours and cursors. The constructor registers them with global
 * access points, and the destructor withdraws them before they are destroyed.
 */
#include "app/ShellObjects.h"

#include <utility>

#include <QGuiApplication>
#include <QPalette>

#include "app/OstraneApp.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"

namespace {
// Does not own the object: the constructor sets it and the destructor clears it.
CShellObjects* g_objects = nullptr;
}

ShellColours ShellColours::FromApplicationPalette()
{
    ShellColours colours;
    // The palette belongs to QGuiApplication; without one the colours keep their initial values.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return colours;
    const QPalette palette = QGuiApplication::palette();
    colours.window = palette.color(QPalette::Base);
    colours.buttonFace = palette.color(QPalette::Button);
    colours.highlight = palette.color(QPalette::Highlight);
    colours.windowText = palette.color(QPalette::WindowText);
    return colours;
}

CShellObjects::CShellObjects(ShellEnvironment environment) : m_environment(std::move(environment))
{
    // Set first, so that code run by the steps below can already find this object.
    g_objects = this;
    app = std::make_unique<COstraneApp>(*this);
    ressources = std::make_unique<CBaseRessources>(m_environment.programFolder, m_environment.profileReader);
    SetBaseRessources(ressources.get());
    colorManager = std::make_unique<CIhmColorManager>();
    pictoMaker = std::make_unique<CGfxPictoMaker>();
    SetPaintObjects(colorManager.get(), pictoMaker.get());
    InstallBuiltInPictures();
    colours = ShellColours::FromApplicationPalette();
}

CShellObjects::~CShellObjects()
{
    // The registered pointers are raw, so each registration is withdrawn before its object goes.
    ResetPaintObjects();
    pictoMaker.reset();
    colorManager.reset();
    SetBaseRessources(nullptr);
    ressources.reset();
    app.reset();
    g_objects = nullptr;
}

CShellObjects* GetShellObjects()
{
    return g_objects;
}

QCursor GetShellCursor(ShellCursor cursor)
{
    const auto index = static_cast<std::size_t>(cursor);
    if (!g_objects)
        return QCursor(Qt::ArrowCursor);
    // Cursors are made at the first request. The exchange empties makeCursors before the call, so
    // it runs once even if it returns an empty list.
    if (g_objects->cursors.empty() && g_objects->makeCursors)
        g_objects->cursors = std::exchange(g_objects->makeCursors, nullptr)();
    if (index >= g_objects->cursors.size())
        return QCursor(Qt::ArrowCursor);
    return g_objects->cursors[index];
}
