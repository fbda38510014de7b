#pragma once
// Publisher services (call home, configuration, packages, ads, news, carousel) live here.
