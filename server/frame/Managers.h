#pragma once

// The interfaces that IZelFramework.h only names, for the sources that hold one of each.

#include "IZelObjectStorageManager.h"
#include "IZelQueryManager.h"
#include "IZelRulebaseStorageManager.h"
#include "IZelServerConfigManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelSessionsChannelsManager.h"
#include "IZelTransactionManager.h"
#include "framework/Client.h"
