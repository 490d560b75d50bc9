import { useApp } from './AppContext';
import { TopBanner } from './TopBanner';

/** Tells the user, on whatever screen, that a change written in the
 * background did not reach the store. */
export function SaveFailureBanner() {
  const { saveFailure, dismissSaveFailure } = useApp();
  return <TopBanner message={saveFailure} onClose={dismissSaveFailure} />;
}
