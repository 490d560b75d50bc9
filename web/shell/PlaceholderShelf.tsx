/// The on-demand part of the placeholder root.
export default function PlaceholderShelf({ version }: { version: string }) {
  return (
    <p className="placeholder-shelf" data-testid="lazy-chunk">
      Version {version}
    </p>
  );
}
