// The engine's whole action set in one include: timed, instant, composite and eased actions.
// Every factory returns an autoreleased action; run it with Node::runAction. The start and stop
// rules are stated in Action.h and in each header below.
#pragma once

#include "engine/Action.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsEase.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
