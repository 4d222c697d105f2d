/*
 * Fills the registry with every window class that a command of the main window can open, pairing
 * each class name with a lambda that builds a new window from the application context.
 * WindowRegistry::open calls a factory only when no live window of that name exists, so each
 * lambda runs once per window lifetime. Several names share one window type and differ only in the
 * static function or report description they pass. Instances are keyed by name, so each of those
 * names still gets its own separate window.
 */
#include "app/window_registry.h"

#include "catalogue/company_window.h"
#include "catalogue/free_item_window.h"
#include "catalogue/gift_window.h"
#include "catalogue/item_class_window.h"
#include "catalogue/item_window.h"
#include "catalogue/people_window.h"
#include "catalogue/rounding_window.h"
#include "catalogue/voucher_item_window.h"
#include "members/birthday_list_window.h"
#include "members/card_loss_window.h"
#include "members/card_password_window.h"
#include "members/card_reissue_window.h"
#include "members/card_transfer_window.h"
#include "members/deposit_window.h"
#include "members/expiring_members_window.h"
#include "members/member_class_window.h"
#include "members/member_register_window.h"
#include "members/member_upgrade_window.h"
#include "members/membership_withdrawal_window.h"
#include "members/withdrawal_window.h"
#include "sales/consumption_window.h"
#include "sales/daily_closing_window.h"
#include "reports/liability_window.h"
#include "reports/member_enquiry_window.h"
#include "reports/report_windows.h"
#include "sales/exchange_ratio_window.h"
#include "sales/free_item_gift_window.h"
#include "sales/points_rules_window.h"
#include "sales/redemption_window.h"
#include "sales/returns_window.h"
#include "sales/voucher_exchange_window.h"
#include "sales/voucher_grant_window.h"

#include "app/password_window.h"
#include "app/rights_window.h"

// One line per window class that a command of the main window opens.
void WindowRegistry::addAllWindows()
{
    // Keys are matched exactly as written, letter case included, because the registry stores them
    // in a QHash of QString; a command must pass the same spelling. Adding a name twice keeps only
    // the later factory.
    add(QStringLiteral("TF_sys"), [](AppContext &c) -> ChildWindow * { return new RightsWindow(c); });
    add(QStringLiteral("TF_pwd"), [](AppContext &c) -> ChildWindow * { return new PasswordWindow(c); });
    // Each factory hands its new window to the registry, which keeps only a QPointer to it. Once
    // that window is deleted, the next open of the name builds a fresh one.
    add(QStringLiteral("TF_comp"), [](AppContext &c) -> ChildWindow * { return new CompanyWindow(c); });
    add(QStringLiteral("TF_money"), [](AppContext &c) -> ChildWindow * { return new RoundingWindow(c); });
    // TF_cust and TF_sail both yield a PeopleWindow, one through staff and one through salesmen.
    // Each name holds its own instance, so both windows can be open together.
    add(QStringLiteral("TF_cust"), [](AppContext &c) -> ChildWindow * { return PeopleWindow::staff(c); });
    add(QStringLiteral("TF_sail"), [](AppContext &c) -> ChildWindow * { return PeopleWindow::salesmen(c); });
    // A factory may return null; open then returns null and stores nothing for the name.
    add(QStringLiteral("TF_memzk"), [](AppContext &c) -> ChildWindow * { return new PointsRulesWindow(c); });
    add(QStringLiteral("TF_djdh"), [](AppContext &c) -> ChildWindow * { return new ExchangeRatioWindow(c); });
    add(QStringLiteral("TF_memmsg"), [](AppContext &c) -> ChildWindow * { return new MemberRegisterWindow(c); });
    add(QStringLiteral("TF_memzt"), [](AppContext &c) -> ChildWindow * { return new CardLossWindow(c); });
    add(QStringLiteral("TF_memmg"), [](AppContext &c) -> ChildWindow * { return new CardPasswordWindow(c); });
    add(QStringLiteral("TF_memth"), [](AppContext &c) -> ChildWindow * { return new MembershipWithdrawalWindow(c); });
    add(QStringLiteral("TF_memzr"), [](AppContext &c) -> ChildWindow * { return new CardTransferWindow(c); });
    add(QStringLiteral("TF_membb"), [](AppContext &c) -> ChildWindow * { return new CardReissueWindow(c); });
    add(QStringLiteral("TF_memsj"), [](AppContext &c) -> ChildWindow * { return new MemberUpgradeWindow(c); });
    add(QStringLiteral("TF_memck"), [](AppContext &c) -> ChildWindow * { return new DepositWindow(c); });
    add(QStringLiteral("TF_memqk"), [](AppContext &c) -> ChildWindow * { return new WithdrawalWindow(c); });
    add(QStringLiteral("TF_memdq"), [](AppContext &c) -> ChildWindow * { return new ExpiringMembersWindow(c); });
    add(QStringLiteral("TF_memsr"), [](AppContext &c) -> ChildWindow * { return new BirthdayListWindow(c); });
    add(QStringLiteral("TF_memclass"), [](AppContext &c) -> ChildWindow * { return new MemberClassWindow(c); });
    add(QStringLiteral("TF_proclass"), [](AppContext &c) -> ChildWindow * { return new ItemClassWindow(c); });
    add(QStringLiteral("TF_promsg"), [](AppContext &c) -> ChildWindow * { return new ItemWindow(c); });
    add(QStringLiteral("TF_promf"), [](AppContext &c) -> ChildWindow * { return new FreeItemWindow(c); });
    add(QStringLiteral("TF_prodj"), [](AppContext &c) -> ChildWindow * { return new VoucherItemWindow(c); });
    add(QStringLiteral("TF_prolp"), [](AppContext &c) -> ChildWindow * { return new GiftWindow(c); });
    // Two names share one window type: VoucherExchangeWindow is built by consumptionAmount or by
    // points, and the two windows live under separate keys.
    add(QStringLiteral("TF_xfedh"), [](AppContext &c) -> ChildWindow * { return VoucherExchangeWindow::consumptionAmount(c); });
    add(QStringLiteral("TF_jfdhdj"), [](AppContext &c) -> ChildWindow * { return VoucherExchangeWindow::points(c); });
    // RedemptionWindow follows the same pattern, so TF_memxfe and TF_memjfxf are independent
    // instances.
    add(QStringLiteral("TF_memxfe"), [](AppContext &c) -> ChildWindow * { return RedemptionWindow::consumptionAmount(c); });
    add(QStringLiteral("TF_memjfxf"), [](AppContext &c) -> ChildWindow * { return RedemptionWindow::points(c); });
    add(QStringLiteral("TF_memsys"), [](AppContext &c) -> ChildWindow * { return new FreeItemGiftWindow(c); });
    add(QStringLiteral("TF_zsdj"), [](AppContext &c) -> ChildWindow * { return new VoucherGrantWindow(c); });
    add(QStringLiteral("TF_memxf"), [](AppContext &c) -> ChildWindow * { return new ConsumptionWindow(c); });
    add(QStringLiteral("TF_memtuihuo"), [](AppContext &c) -> ChildWindow * { return new ReturnsWindow(c); });
    add(QStringLiteral("TF_qtrj"), [](AppContext &c) -> ChildWindow * { return new DailyClosingWindow(c); });
    // Most report commands open a generic QueryWindow set up by a ReportWindows function. That
    // description is fetched each time the factory runs, which is whenever a new window of the
    // name is built.
    add(QStringLiteral("TF_rptmem"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::memberRanking()); });
    add(QStringLiteral("TF_rptmf"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::freeItems()); });
    // TF_rptczfz and TF_rpthy sit among the reports but use their own window classes instead of
    // QueryWindow.
    add(QStringLiteral("TF_rptczfz"), [](AppContext &c) -> ChildWindow * { return new LiabilityWindow(c); });
    add(QStringLiteral("TF_rptzh"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::fees()); });
    add(QStringLiteral("TF_rpthy"), [](AppContext &c) -> ChildWindow * { return new MemberEnquiryWindow(c); });
    add(QStringLiteral("TF_rptdj"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::vouchers()); });
    add(QStringLiteral("TF_rpthyqk"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::memberSettlements()); });
    add(QStringLiteral("TF_rpthyxm"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::itemsConsumed()); });
    add(QStringLiteral("TF_rptrxf"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::dayConsumption()); });
    add(QStringLiteral("TF_rptzz"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::valueAdded()); });
    add(QStringLiteral("TF_rptdjv"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::bills()); });
    add(QStringLiteral("TF_rpthylst"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::memberList()); });
    add(QStringLiteral("TF_rptsk"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::receipts()); });
    // This is the last entry. A name a command uses but that is not listed here makes open return
    // null, and has() reports false for it.
    add(QStringLiteral("TF_rptryy"), [](AppContext &c) -> ChildWindow * { return new QueryWindow(c, ReportWindows::dayTakings()); });
}
