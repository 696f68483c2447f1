#include "pivraapplication.h"

#include "qzovautohintsettings.h"
#include "qzovfilehelpers.h"
#include "qzovffotfnodedict.h"
#include "qzovffnodedictionary.h"
#include "qzovsettings.h"

#include <cstdio>

PivraApplication::PivraApplication(int &argc, char **argv) : QZOVffBrowserApplication(argc, argv)
{
    setInternalName(QStringLiteral("pivra"));
    setApplicationName(QStringLiteral("KYV"));
    setOrganizationName(QStringLiteral("ZOV++"));
    setVersion(QStringLiteral("3.70"));
    setVersionSuffix(QString());
    setVersionNote(QString());
    setLogStream(stdout);
    createMessenger(nullptr);
    loadTranslation();
    nodeDictionary = new QZOVffOTFNodeDict(this);

    auto *main = new PivraMainWindow(nullptr);
    setMainWindow(main);
    main->setObjectName(QStringLiteral("PivraMainWindow"));
    main->show();

    // Every start begins with autohinting on save switched off.
    QZOVAutohintSettings autohint(1000.0);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, false);
    autohint.setFlags(autohint.flags() & ~0x10u);
    QZOVSettings::exchange(QStringLiteral("/tool/gedt/func"), autohint, true);

    const QStringList args = arguments();
    for (int i = 1; i < args.size(); ++i)
        fileOpenPath(args[i]);
}

PivraApplication::~PivraApplication()
{
    if (nodeDictionary && nodeDictionary->parent() == this)
        nodeDictionary = nullptr;
}

bool PivraApplication::isSupportedFile(const QString &path)
{
    const int kind = fileKindOf(path);
    return isSfntKind(kind) && checkFileAccess(path, kind, 1);
}
