// A Fcitx5 addon for tests. Fcitx5's clipboard addon reads the display's primary selection in its own time, after
// the compositor has announced it to every client; through this addon a test can wait until Fcitx5 holds it.

#include <clipboard_public.h>
#include <dbus_public.h>
#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/objectvtable.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/instance.h>

namespace {

class PrimaryObject final : public fcitx::dbus::ObjectVTable<PrimaryObject>
{
public:
    explicit PrimaryObject(fcitx::Instance &instance)
        : m_instance(instance)
    {
    }

    /// What the clipboard addon gives for the field that had the focus last, as the bridge asks it.
    std::string primary()
    {
        fcitx::AddonInstance *clipboard = m_instance.addonManager().addon("clipboard", true);
        const fcitx::InputContext *context = m_instance.mostRecentInputContext();
        if (clipboard == nullptr || context == nullptr)
            return {};
        return clipboard->call<fcitx::IClipboard::primary>(context);
    }

private:
    fcitx::Instance &m_instance;
    FCITX_OBJECT_VTABLE_METHOD(primary, "Primary", "", "s");
};

class SelectionProbe final : public fcitx::AddonInstance
{
public:
    explicit SelectionProbe(fcitx::Instance &instance)
        : m_object(instance)
    {
        fcitx::AddonInstance *dbus = instance.addonManager().addon("dbus", true);
        dbus->call<fcitx::IDBusModule::bus>()->addObjectVTable("/selectionprobe", "org.tolvane.SelectionProbe",
                                                               m_object);
    }

private:
    PrimaryObject m_object;
};

class SelectionProbeFactory final : public fcitx::AddonFactory
{
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override
    {
        return new SelectionProbe(*manager->instance());
    }
};

} // namespace

extern "C" FCITXCORE_EXPORT fcitx::AddonFactory *fcitx_addon_factory_instance()
{
    static SelectionProbeFactory factory;
    return &factory;
}
