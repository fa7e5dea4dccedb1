// The steps every document page runs that other folders of the module
// supply (preview pane, preset group, missing-user warning), put into the page flow once
// when the module starts.
#pragma once

void InstallPageFlowSteps(void);
