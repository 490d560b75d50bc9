export function productionPolicy(options: { hashSources: string[]; connectOrigins: string[] }): string;
export function developmentPolicy(options: { connectOrigins: string[] }): string;
export function developmentMarkers(policy: string): string[];
