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
#include "sales/exchange_ratio_window.h"
#include "sales/points_rules_window.h"

#include "app/password_window.h"
#include "app/rights_window.h"

// One line per window class that a command of the main window opens.
void WindowRegistry::addAllWindows()
{
    add(QStringLiteral("TF_sys"), [](AppContext &c) -> ChildWindow * { return new RightsWindow(c); });
    add(QStringLiteral("TF_pwd"), [](AppContext &c) -> ChildWindow * { return new PasswordWindow(c); });
    add(QStringLiteral("TF_comp"), [](AppContext &c) -> ChildWindow * { return new CompanyWindow(c); });
    add(QStringLiteral("TF_money"), [](AppContext &c) -> ChildWindow * { return new RoundingWindow(c); });
    add(QStringLiteral("TF_cust"), [](AppContext &c) -> ChildWindow * { return PeopleWindow::staff(c); });
    add(QStringLiteral("TF_sail"), [](AppContext &c) -> ChildWindow * { return PeopleWindow::salesmen(c); });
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
}
