import { useState } from 'react';
import { PanelDialog } from '../../platform/PanelDialog';
import { versionLine } from '../../platform/appInfo';
import { FIRST_OPEN_TOPIC, HELP_TEXTS as T, HELP_TOPICS, type HelpTopic } from './helpTopics';
import './HelpDialog.css';

function Topic({ topic, open, onToggle }: { topic: HelpTopic; open: boolean; onToggle: () => void }) {
  return (
    <section className={open ? 'help-topic open' : 'help-topic'}>
      <button type="button" className="help-topic-head" aria-expanded={open} onClick={onToggle}>
        <span>{topic.title}</span>
        <span className="help-marker" aria-hidden="true">
          {open ? T.openMarker : T.closedMarker}
        </span>
      </button>
      {open && (
        <div className="help-body">
          <ol>
            {topic.steps.map((step, i) => (
              <li key={i}>{step}</li>
            ))}
          </ol>
          {topic.note && <p className="dim">{topic.note}</p>}
        </div>
      )}
    </section>
  );
}

/** The built-in manual: one topic open at a time, "Getting started" first. */
export function HelpDialog({ onClose }: { onClose: () => void }) {
  const [openId, setOpenId] = useState<string | null>(FIRST_OPEN_TOPIC);
  return (
    <PanelDialog title={T.heading} label={T.label} className="help-panel" onClose={onClose}>
      <p className="dim">{T.intro}</p>
      {HELP_TOPICS.map((topic) => (
        <Topic
          key={topic.id}
          topic={topic}
          open={openId === topic.id}
          onToggle={() => setOpenId((current) => (current === topic.id ? null : topic.id))}
        />
      ))}
      <p className="dim">{T.foot}</p>
      <p className="dim help-version">{versionLine}</p>
    </PanelDialog>
  );
}
