// SPDX-License-Identifier: MIT
#pragma once

// The whole fake-data generator: a Faker and every generator it holds.
#include "Mimicore/Address.h"
#include "Mimicore/App.h"
#include "Mimicore/Bank.h"
#include "Mimicore/Business.h"
#include "Mimicore/Commerce.h"
#include "Mimicore/Company.h"
#include "Mimicore/Faker.h"
#include "Mimicore/Gender.h"
#include "Mimicore/Internet.h"
#include "Mimicore/Lorem.h"
#include "Mimicore/Name.h"
#include "Mimicore/Number.h"
#include "Mimicore/PhoneNumber.h"
