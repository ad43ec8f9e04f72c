#pragma once

namespace chef
{
/** `orvane-chef` alone: shows the instances, redrawn on every change, until SIGINT or SIGTERM. */
int vue();
}
