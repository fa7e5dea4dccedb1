// The steps every document page runs that other folders of the module
// supply (preview pane, preset group, missing-user warning), put into the page flow once
// when the module starts.
#pragma once

void InstallPageFlowSteps(void);

/* The pages' own built-in icon rules (each page's PAGEDEF) into the
 * constraint check's list, once when the module starts. */
void RegisterBasicsPageConstrIcons(void);
void RegisterQualityPageConstrIcons(void);
void RegisterOverlayPageConstrIcons(void);
void RegisterConfigPageConstrIcons(void);
